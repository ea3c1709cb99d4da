#include "client/account/password_change.h"

#include "client/account/input_filter.h"

#include "client/text/ansi.h"
#include "protocol/account_rules.h"
#include "protocol/requests.h"

namespace mv::account {

namespace {
const char* const kBusy = " Proses ganti password sedang dilakukan...";
const char* const kDone = " Ganti password berhasil dilakukan";
const char* const kRefused = " Password lama tidak sama, ganti password ditolak";
} // namespace

PasswordCheck checkPasswords(const QString& oldPassword, const QString& newPassword,
                             const QString& repeat) {
    if (oldPassword.isEmpty())
        return {QStringLiteral(" Password lama harus diisi"), PasswordBox::Old};
    if (newPassword.isEmpty())
        return {QStringLiteral(" Password baru harus diisi"), PasswordBox::New};
    if (newPassword.size() < protocol::kPasswordLeast)
        return {QStringLiteral(" Password baru minimal 6 karakter"), PasswordBox::New};
    if (repeat != newPassword)
        return {QStringLiteral(" Ulangan password baru tidak sama"), PasswordBox::Repeat};
    if (!mixesDigitsAndOthers(newPassword))
        return {QStringLiteral(" Password harus kombinasi huruf dan angka"), PasswordBox::New};
    return {};
}

PasswordChange::PasswordChange(net::CommandSender& connection, shell::Dialogs& dialogs,
                               const std::string& userName)
    : m_conn(connection), m_dialogs(dialogs), m_userName(userName) {}

void PasswordChange::open() {
    if (m_view || !m_makeView)
        return; // the table is disabled while it is open
    m_view = m_makeView();
    if (m_tableHold)
        m_tableHold->setTableWindowEnabled(false);
    m_view->showOverTable();
}

void PasswordChange::ganti() {
    PasswordView* view = m_view;
    if (!view || !view->gantiEnabled())
        return;
    for (PasswordBox box : {PasswordBox::Old, PasswordBox::New, PasswordBox::Repeat})
        view->setText(box, view->text(box).trimmed());
    const QString oldPassword = view->text(PasswordBox::Old);
    const QString newPassword = view->text(PasswordBox::New);
    const PasswordCheck check =
        checkPasswords(oldPassword, newPassword, view->text(PasswordBox::Repeat));
    if (!check.message.isEmpty()) {
        view->setStatus(check.message, kStatusWhite);
        m_dialogs.MsgBoxKu(check.message, shell::box::Critical, QStringLiteral("Error"));
        if (m_view == view)
            view->focusBox(check.focus);
        return;
    }
    view->setStatus(QString::fromLatin1(kBusy), kStatusWhite);
    view->setGantiEnabled(false);
    view->setFrameEnabled(false);
    m_conn.SendToServer(protocol::encode(
        protocol::ChangePasswordRequest{.user = m_userName,
                                        .oldPassword = text::toAnsi(oldPassword).toStdString(),
                                        .newPassword = text::toAnsi(newPassword).toStdString()}));
}

void PasswordChange::reply(std::string_view result) {
    if (!m_view)
        return; // the window was closed before the answer came
    // Only "0" is a refusal. Every other result, an empty one included, is shown as done, and the
    // frame then stays disabled.
    if (result != "0") {
        m_view->setStatus(QString::fromLatin1(kDone), kStatusWhite);
        return;
    }
    m_view->setFrameEnabled(true);
    m_view->setStatus(QString::fromLatin1(kRefused), kStatusRed);
    PasswordView* view = m_view;
    m_dialogs.MsgBoxKu(QString::fromLatin1(kRefused), shell::box::Critical,
                       QStringLiteral("Error"));
    if (m_view == view)
        view->focusBox(PasswordBox::Old);
}

void PasswordChange::closed(PasswordView* view) {
    if (!view || view != m_view)
        return;
    m_view = nullptr;
    if (m_tableHold)
        m_tableHold->setTableWindowEnabled(true);
}

// Drops the pointer without enabling the table, unlike closed. A view that is not the current one
// changes nothing.
void PasswordChange::forget(PasswordView* view) {
    if (view == m_view)
        m_view = nullptr;
}

} // namespace mv::account
