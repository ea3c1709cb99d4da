/*
 * Lays a fixed-size dialog over a single picture: the version label and the OK button are placed
 * at pixel coordinates that belong to the artwork.
 */
#include "client/forms/frm_about.h"

#include "client/forms/help_window.h"
#include "mv_version.h"

namespace mv::forms {

frmAbout::frmAbout(QWidget* owner) : QDialog(owner, kHelpWindowFlags) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Tentang Mirelvanta"));
    auto* background = new QLabel(this);
    background->setPixmap(helpPicture(QStringLiteral("about"), devicePixelRatioF()));
    background->adjustSize();
    // The label has just been sized to its pixmap, so the window is exactly as large as the
    // picture and cannot be stretched away from the fixed coordinates below.
    setFixedSize(background->size());

    // The label and the button stand on the plates the picture draws for them.
    lblVers = new QLabel(QString::fromLatin1(kVersionText), this);
    lblVers->setTextFormat(Qt::PlainText);
    lblVers->setGeometry(20, 205, 72, 20);
    lblVers->setAlignment(Qt::AlignCenter);
    QFont vers = designFont({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono")}, 12);
    vers.setItalic(true);
    lblVers->setFont(vers);
    lblVers->setStyleSheet(QStringLiteral("color: rgb(128,0,0); background: rgb(240,240,240);"));

    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setGeometry(302, 202, 80, 26);
    // As the default button it also answers Enter.
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace mv::forms
