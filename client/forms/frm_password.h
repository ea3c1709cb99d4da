/*
 * Declares a dialog that serves as the view of the password change logic. The PasswordView
 * overrides let the logic read, fill and disable the widgets, while m_logic receives the user's
 * actions. The constructor creates the widgets, and they live as long as the window.
 */
#pragma once

#include "client/account/password_change.h"
#include "client/forms/guarded_line_edit.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace mv::forms {

// "Ganti Password": the old password and the new one twice. Each opening makes a new window,
// deleted when it closes.
class frmPassword final : public QDialog, public account::PasswordView {
    Q_OBJECT
public:
    frmPassword(account::PasswordChange& logic, platform::KeyInjector& injector,
                QWidget* owner = nullptr);
    ~frmPassword() override;

    // Parent of the boxes and the button but not of statusbar1, so disabling it leaves the status
    // line as it is.
    QWidget* fraProfile = nullptr;
    GuardedLineEdit* txtPassO = nullptr;
    GuardedLineEdit* txtPassN = nullptr;
    GuardedLineEdit* txtPassR = nullptr;
    QPushButton* Command1 = nullptr;
    QLabel* statusbar1 = nullptr;

    // account::PasswordView
    void showOverTable() override;
    QString text(account::PasswordBox box) const override { return edit(box)->text(); }
    void setText(account::PasswordBox box, const QString& text) override;
    void focusBox(account::PasswordBox box) override { edit(box)->setFocus(); }
    void setStatus(const QString& text, const QColor& colour) override;
    void setFrameEnabled(bool enabled) override { fraProfile->setEnabled(enabled); }
    void setGantiEnabled(bool enabled) override { Command1->setEnabled(enabled); }
    // Also false while fraProfile is disabled, since Qt counts a child of a disabled widget as
    // disabled.
    bool gantiEnabled() const override { return Command1->isEnabled(); }

private:
    GuardedLineEdit* edit(account::PasswordBox box) const;

    account::PasswordChange& m_logic;
};

} // namespace mv::forms
