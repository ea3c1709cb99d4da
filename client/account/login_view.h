#pragma once

#include <QString>

namespace mv::account {

// The login window's controls as the login logic drives them.
class LoginView {
public:
    virtual ~LoginView() = default;
    virtual QString userNameText() const = 0;
    virtual QString passwordText() const = 0;
    virtual void setUserNameText(const QString& text) = 0;
    virtual void setPasswordText(const QString& text) = 0;
    virtual void setStatus(const QString& text) = 0;
    virtual void setBoxesEnabled(bool enabled) = 0;
    // 0 normal, 1 mouse over or focus, 2 login in progress.
    virtual void setLoginImage(int image) = 0;
    virtual void focusUserName() = 0;
    virtual void focusPassword() = 0;
    virtual void hideWindow() = 0;
    // Disables the login window while registration or the reset is open over it.
    virtual void setWindowEnabled(bool enabled) = 0;
};

} // namespace mv::account
