/*
 * Shows one announcement as plain text in a window of fixed size, with an OK button. load() first
 * has the table redrawn through a replaceable callback, then fills in the text.
 */
#include "client/forms/frm_pengumuman.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace mv::forms {

frmPengumuman::frmPengumuman(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("frmPengumuman"));
    setWindowTitle(QStringLiteral("Pengumuman"));
    Text1 = new QTextEdit(this);
    Text1->setAccessibleName(QStringLiteral("Pengumuman"));
    Text1->setReadOnly(true);
    Text1->setAcceptRichText(false);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f(QStringLiteral("DejaVu Sans"));
    // A size in pixels does not change with the screen's dots per inch, unlike one in points.
    f.setPixelSize(13);
    f.setBold(true);
    Text1->setFont(f);
    Text1->setStyleSheet(QStringLiteral("color: rgb(0, 0, 160);"));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text1, 1);
    layout->addWidget(buttons);
    // Only OK accepts; Esc and the close box reject, and the owner can tell the two apart by the
    // signal.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    setFixedSize(420, 300);
}

void frmPengumuman::load(const QString& announcement) {
    redrawTable();
    Text1->setPlainText(announcement); // the server's text, never markup
}

} // namespace mv::forms
