#include "client/app/app.h"

#include "client/platform/key_injector.h"

#include <QScreen>

namespace mv::app {

App::App(const shell::ServerSettings& settings)
    : m_dialogs(m_windows, [] { return nullptr; }), m_connection(settings, m_dialogs, m_appExit),
      m_dispatcher(m_connection, m_dialogs),
      m_login(m_connection, m_dialogs, m_account, m_table, m_lobby),
      m_instance(QStringLiteral("mirelvanta")) {
    m_connection.setHost(this);
    m_connection.setMessageSink(&m_dispatcher);
    m_connection.setRequestWindows(&m_login);
    m_dispatcher.handlers().login = &m_login;

    m_frmLogin = std::make_unique<forms::frmLogin>(m_login, platform::systemKeyInjector(),
                                                   [this] { m_connection.endProgram(); });
    m_windows.add(m_frmLogin.get());
    m_login.setView(m_frmLogin.get());
}

bool App::start(const QString& commandLine) {
    if (m_iconLibrary)
        m_iconLibrary->SetWinIcon(m_frmLogin->winId());
    account::LoginEnvironment env;
    env.isOnlyInstance = [this] { return m_instance.acquire(); };
    if (!m_login.load(env, commandLine))
        return false;
    if (m_connection.ended())
        return true;
    if (const QScreen* screen = m_frmLogin->screen())
        m_frmLogin->move(screen->availableGeometry().center() - m_frmLogin->rect().center());
    m_frmLogin->show();
    if (m_frmLogin->txtUserName->isEnabled())
        m_frmLogin->txtUserName->setFocus();
    return true;
}

bool App::loginWindowVisible() const {
    return m_frmLogin && m_frmLogin->isVisible();
}

} // namespace mv::app
