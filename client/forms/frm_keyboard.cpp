/*
 * Builds a fixed-size help window from two plain-text labels side by side, the actions and their
 * keys, matched line by line through their shared font and top edge.
 */
#include "client/forms/frm_keyboard.h"

#include "client/forms/help_window.h"
#include "client/help/help_screens.h"

#include <QHBoxLayout>

namespace mv::forms {

namespace {
QLabel* column(QWidget* parent, const std::string& text) {
    auto* l = new QLabel(QString::fromStdString(text), parent);
    // Plain text keeps Qt from reading characters such as < as markup.
    l->setTextFormat(Qt::PlainText);
    // The same letters and top in both columns keep each action on the line of its keys.
    l->setFont(designFont({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")}, 13));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}
} // namespace

frmKeyBoard::frmKeyBoard(QWidget* owner) : QDialog(owner, kHelpWindowFlags) {
    setObjectName(QStringLiteral("frmKeyBoard"));
    setWindowTitle(QStringLiteral("Keterangan Keyboard"));
    Label1 = column(this, help::keyboardLabel(help::kKeyboardActions));
    Label2 = column(this, help::keyboardLabel(help::kKeyboardKeys));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 16, 24, 16);
    layout->setSpacing(10);
    // With stretch 0 against 1, spare width goes to the keys, so the actions stay next to them.
    layout->addWidget(Label1, 0, Qt::AlignTop);
    layout->addWidget(Label2, 1, Qt::AlignTop);
    setFixedSize(sizeHint());
}

} // namespace mv::forms
