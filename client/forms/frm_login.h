#pragma once

#include "client/account/login.h"
#include "client/account/login_view.h"
#include "client/forms/guarded_line_edit.h"
#include "client/forms/picture_button.h"

#include <QLabel>
#include <QWidget>
#include <functional>

namespace mv::forms {

// The borderless login window, drawn from its skin.
class frmLogin final : public QWidget, public account::LoginView {
    Q_OBJECT
public:
    frmLogin(account::LoginController& login, platform::KeyInjector& injector,
             std::function<void()> endProgram, QWidget* parent = nullptr);

    GuardedLineEdit* txtUserName = nullptr;
    GuardedLineEdit* txtPassword = nullptr;
    PictureButton* pbLogin = nullptr;
    PictureButton* pbDaftar = nullptr;
    PictureButton* pbBatal = nullptr;
    QLabel* Label1 = nullptr; // "Lupa Password ?"
    QLabel* lblVers = nullptr;
    QLabel* statusbar1 = nullptr;

    // account::LoginView
    QString userNameText() const override { return txtUserName->text(); }
    QString passwordText() const override { return txtPassword->text(); }
    void setUserNameText(const QString& text) override { txtUserName->setText(text); }
    void setPasswordText(const QString& text) override { txtPassword->setText(text); }
    void setStatus(const QString& text) override { statusbar1->setText(text); }
    void setBoxesEnabled(bool enabled) override;
    void setLoginImage(int image) override { pbLogin->showImage(image); }
    void focusUserName() override { txtUserName->setFocus(); }
    void focusPassword() override { txtPassword->setFocus(); }
    void hideWindow() override { hide(); }
    void setWindowEnabled(bool enabled) override { setEnabled(enabled); }

    // The user name box takes the focus when the window is shown and the box takes input.
    void focusUserNameIfShown();
    // The window's first showing: centred on its screen, unless the table window is already up.
    void showAtStart(bool tableShown);
    // A window of the login's (the registration, the reset) stands over it.
    void keepOver(QWidget* window);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void overBackground();
    void overLogin();
    void overBatal();

    account::LoginController& m_login;
    std::function<void()> m_endProgram;
    QPixmap m_skin;
    bool m_dragging = false;
};

} // namespace mv::forms
