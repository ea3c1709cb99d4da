/*
 * Builds the dialog for changing a password: three masked boxes, a button and a coloured status
 * line. The button and Enter in the last box both lead to m_logic.ganti(), and the logic reads the
 * boxes and answers through the PasswordView methods. The logic is told when the window finishes
 * and again when it is destroyed, so it must outlive the window.
 */
#include "client/forms/frm_password.h"

#include "client/forms/form_helpers.h"
#include "protocol/account_rules.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace mv::forms {

frmPassword::frmPassword(account::PasswordChange& logic, platform::KeyInjector& injector,
                         QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint),
      m_logic(logic) {
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(QStringLiteral("Ganti Password"));
    // The window frees itself on closing, so it has to be made with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(uiFont(12));

    fraProfile = new QWidget(this);
    auto* form = new QGridLayout(fraProfile);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(6);
    // The three boxes share one rule and one length limit, so a text that fits one of them fits
    // the others.
    auto box = [&](const char* label, int row) {
        auto* l = new QLabel(QString::fromLatin1(label), fraProfile);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* b = new GuardedLineEdit(account::boxes::ChangePassword, injector, fraProfile);
        b->setTypedLimit(protocol::kPasswordMost);
        maskPassword(b);
        b->setMinimumWidth(150);
        l->setBuddy(b); // a screen reader names the box by its label
        form->addWidget(l, row, 0);
        form->addWidget(b, row, 1);
        return b;
    };
    txtPassO = box("Password lama :", 0);
    txtPassN = box("Password baru :", 1);
    txtPassR = box("Ulangi password baru :", 2);
    Command1 = new QPushButton(QStringLiteral("Ganti"), fraProfile);
    // Push buttons in a dialog are auto-default, so Enter in a box could press this one in
    // addition to what enterPressed does.
    Command1->setAutoDefault(false);
    form->addWidget(Command1, 3, 1, Qt::AlignRight);

    statusbar1 = makeStatusLine(this);
    // Set before the window is measured, because the padding in the style sheet counts in the size
    // hint.
    setStatus(QString(), account::kStatusWhite);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 0);
    layout->setSpacing(8);
    layout->addWidget(fraProfile);
    layout->addWidget(statusbar1);
    setFixedSize(sizeHint());

    connect(txtPassO, &GuardedLineEdit::enterPressed, this, [this] { txtPassN->setFocus(); });
    connect(txtPassN, &GuardedLineEdit::enterPressed, this, [this] { txtPassR->setFocus(); });
    connect(txtPassR, &GuardedLineEdit::enterPressed, this, [this] { m_logic.ganti(); });
    connect(Command1, &QPushButton::clicked, this, [this] { m_logic.ganti(); });
    connect(this, &QDialog::finished, this, [this] { m_logic.closed(this); });
}

frmPassword::~frmPassword() {
    // Also covers a window deleted with its owner, which emits no finished signal.
    m_logic.forget(this);
}

GuardedLineEdit* frmPassword::edit(account::PasswordBox box) const {
    switch (box) {
    case account::PasswordBox::Old: return txtPassO;
    case account::PasswordBox::New: return txtPassN;
    case account::PasswordBox::Repeat: return txtPassR;
    }
    // Reached only with a value outside the enumeration.
    return txtPassO;
}

void frmPassword::setText(account::PasswordBox box, const QString& text) {
    // Setting an equal text again would still throw the cursor to the end and drop the selection.
    if (edit(box)->text() != text)
        edit(box)->setText(text);
}

void frmPassword::setStatus(const QString& text, const QColor& colour) {
    statusbar1->setText(text);
    // A style sheet replaces the one before it, so background and padding are repeated with each
    // colour. name() gives the form #rrggbb, for example #ff0000 for pure red.
    statusbar1->setStyleSheet(
        QStringLiteral("background: black; padding: 2px 4px; color: %1;").arg(colour.name()));
}

void frmPassword::showOverTable() {
    showOverOwner(this);
    txtPassO->setFocus();
}

} // namespace mv::forms
