#include "client/account/password_reset.h"

#include "client/text/ansi.h"
#include "protocol/requests.h"

namespace mv::account {

QString resetNotice() {
    return QStringLiteral("Dengan melakukan [reset password], \r\n"
                          "semua credit yang tersisa di username \r\n"
                          "akan otomatis di cancel ke rekening \r\n"
                          "terdaftar dan tidak bisa dibatalkan.\r\n");
}

PasswordReset::PasswordReset(net::Connection& connection, shell::Dialogs& dialogs,
                             RequestOwner& owner)
    : m_conn(connection), m_dialogs(dialogs), m_owner(owner) {}

void PasswordReset::open() {
    if (m_view || !m_makeView)
        return;
    m_view = m_makeView();
    // Set at opening, before there is any request, so the connection is already in this mode when
    // ok calls Connect.
    m_conn.ResetMode = true;
    m_view->setNotice(resetNotice());
    m_view->showWindow();
}

void PasswordReset::ok() {
    ResetView* view = m_view;
    if (!view)
        return;
    const QString holder = view->text(ResetBox::Holder);
    const QString number = view->text(ResetBox::AccountNumber);
    const char* missing = holder.isEmpty()   ? "Nama rekening harus diisi"
                          : number.isEmpty() ? "Nomor rekening harus diisi"
                                             : nullptr;
    if (missing) {
        m_dialogs.MsgBoxKu(QString::fromLatin1(missing), shell::box::Critical,
                           QStringLiteral("Error"));
        if (m_view == view)
            view->focusBox(holder.isEmpty() ? ResetBox::Holder : ResetBox::AccountNumber);
        return;
    }
    view->setBusy(true);
    view->setStatus(QString());
    m_conn.PendingRequest = protocol::encode(
        protocol::ResetPasswordRequest{.holder = text::toAnsi(holder).toStdString(),
                                       .account = text::toAnsi(number).toStdString()});
    if (m_conn.state() == net::SocketState::Connected) {
        m_conn.SendToServer(m_conn.PendingRequest);
        return;
    }
    m_conn.Connect(); // the watchdog sends the request once connected
}

void PasswordReset::reply(std::string_view result, std::string_view text) {
    m_conn.closeSocket();
    ResetView* view = m_view;
    if (!view)
        return;
    // One window serves one request: OK stays disabled.
    view->setFrameEnabled(true);
    view->setWaitShown(false);
    const QString message = text::fromAnsi(text);
    if (result == "1")
        view->setNotice(message);
    else if (result == "2")
        m_dialogs.systemBox(message, shell::box::Exclamation);
}

// Clears the mode even when no window is open. m_view is left for closed or forget to clear.
void PasswordReset::batal() {
    m_conn.ResetMode = false;
    if (m_view)
        m_view->closeWindow();
}

void PasswordReset::closed(ResetView* view) {
    if (!view || view != m_view)
        return;
    m_view = nullptr;
    giveBack(m_owner, m_table);
}

void PasswordReset::forget(ResetView* view) {
    if (view == m_view)
        m_view = nullptr;
}

void PasswordReset::connectFailed() {
    if (m_view)
        m_view->closeWindow();
}

} // namespace mv::account
