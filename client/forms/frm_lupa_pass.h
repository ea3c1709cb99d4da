/*
 * Declares a dialog that is also the view its logic works on: the ResetView overrides are the
 * calls coming in, and m_logic is the way out. The constructor fills the widget pointers, and Qt's
 * parent ownership frees the widgets with the window.
 */
#pragma once

#include "client/account/password_reset.h"
#include "client/forms/form_helpers.h"
#include "client/forms/guarded_line_edit.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace mv::forms {

// "Lupa Password": the account holder's name and number for a password reset. Each opening
// makes a new window, deleted when it closes.
class frmLupaPass final : public QDialog, public account::ResetView {
    Q_OBJECT
public:
    frmLupaPass(account::PasswordReset& logic, platform::KeyInjector& injector,
                QWidget* owner = nullptr);
    ~frmLupaPass() override;

    QGroupBox* Frame1 = nullptr;
    GuardedLineEdit* txtNamaRek = nullptr;
    GuardedLineEdit* txtNoRek = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* Command1 = nullptr;
    QLabel* lblWait = nullptr;
    QLabel* statusbar = nullptr;

    // account::ResetView
    QString text(account::ResetBox box) const override { return edit(box)->text(); }
    void focusBox(account::ResetBox box) override { edit(box)->setFocus(); }
    void setBusy(bool busy) override;
    void setFrameEnabled(bool enabled) override { Frame1->setEnabled(enabled); }
    void setWaitShown(bool shown) override { lblWait->setVisible(shown); }
    void setNotice(const QString& text) override;
    // The constructor hides this label, so the text is kept in it without being seen.
    void setStatus(const QString& text) override { statusbar->setText(text); }
    void showWindow() override;
    void closeWindow() override { close(); }

private:
    // Any value other than Holder gives the number box.
    GuardedLineEdit* edit(account::ResetBox box) const {
        return box == account::ResetBox::Holder ? txtNamaRek : txtNoRek;
    }

    account::PasswordReset& m_logic;
    // Kept for setBusy(); cmdOk, Command1, lblWait and statusbar are copies of its pointers.
    RequestFoot m_foot;
};

} // namespace mv::forms
