/*
 * Takes the player from the login window to the lobby or back to a held seat. load or the window
 * starts DoLogin, which checks the boxes, closes the form and leaves the sending to the
 * connection; loginRequest then supplies the message, and LoginReply acts on the server's answer.
 * m_cmdOk is the gate between these steps: DoLogin clears it and enableForm sets it again after a
 * refusal or a failed connection. The view, table window, account windows and rejoin are optional
 * pointers, tested before use.
 */
#include "client/account/login.h"

#include "client/account/input_filter.h"

#include "protocol/replies.h"

#include "client/game/credit.h"
#include "client/game/jackpot_keys.h"
#include "client/text/ansi.h"
#include "protocol/requests.h"

#include <cmath>

namespace mv::account {

namespace {
const char* const kNoUserName = "Silakan isi username Anda";
const char* const kNoPassword = "Silakan isi password Anda";
const char* const kError = "Error";

std::string str(std::string_view v) {
    return std::string(v);
}
} // namespace

// Only references are kept, so all five objects must outlive the controller.
LoginController::LoginController(net::Connection& connection, shell::Dialogs& dialogs,
                                 AccountState& account, game::TableSession& table,
                                 lobby::LobbyState& lobby)
    : m_conn(connection), m_dialogs(dialogs), m_account(account), m_session(table), m_lobby(lobby) {
}

bool LoginController::load(LoginEnvironment& env, const QString& commandLine) {
    // Comes first, so that a second copy ends before it reads the machine or starts a login.
    if (!env.isOnlyInstance()) {
        m_conn.endProgram();
        return false;
    }
    // Must be set before DoLogin below, because loginRequest puts this address into the login
    // message.
    m_account.MacAddress = platform::ReadMacAddress(env.adapters());
    m_account.IsNewWindows = platform::IsNewWindows(platform::OsName(env.osVersion()));
    m_conn.sendUNPass = false;
    if (m_table)
        m_table->setZoomLevel(2);
    game::InitJackpotKeys();
    if (const auto parts = parseCommandLine(commandLine); parts && m_view) {
        m_view->setUserNameText(parts->first);
        m_view->setPasswordText(parts->second);
        // DoLogin reads the name and password back from the boxes, so both are filled first.
        DoLogin();
    }
    return true;
}

std::optional<std::pair<QString, QString>> LoginController::parseCommandLine(const QString& line) {
    if (line.isEmpty())
        return std::nullopt;
    const QStringList parts = line.split(QStringLiteral("{}"));
    // "ann{}pw" gives two parts; "ann" gives one and "a{}b{}c" three, and both are refused. A bare
    // "{}" gives two empty parts, which DoLogin then turns down for the missing name.
    if (parts.size() != 2)
        return std::nullopt;
    return std::make_pair(parts[0], parts[1]);
}

void LoginController::DoLogin() {
    // While one login is under way m_cmdOk is false, so a second call does nothing.
    if (!m_cmdOk || !m_view)
        return;
    m_conn.RegisterMode = false;
    m_conn.ResetMode = false;
    // " Budi " is stored as "budi". This form serves the seat request in resumeSeat; loginRequest
    // reads the box again and sends the name as typed.
    m_account.UserName = text::toAnsi(trimBlanks(m_view->userNameText()).toLower()).toStdString();
    if (m_account.UserName.empty()) {
        m_dialogs.MsgBoxKu(QString::fromLatin1(kNoUserName), shell::box::Critical,
                           QString::fromLatin1(kError));
        m_view->focusUserName();
        return;
    }
    // Trimming is for this test only: a password of blanks counts as missing, but blanks around a
    // real one are sent.
    if (trimBlanks(m_view->passwordText()).isEmpty()) {
        m_dialogs.MsgBoxKu(QString::fromLatin1(kNoPassword), shell::box::Critical,
                           QString::fromLatin1(kError));
        m_view->focusPassword();
        return;
    }
    // The boxes are read again when the request is built, so they are locked to keep the texts
    // that were just checked.
    m_view->setBoxesEnabled(false);
    m_cmdOk = false;
    m_view->setLoginImage(2);
    if (m_conn.state() == net::SocketState::Connected)
        m_conn.sendUNPass = false; // the watchdog sends the login at its next tick
    else
        m_conn.Connect();
}

void LoginController::cmdDaftar_Click() {
    if (!m_cmdOk || !m_accountWindows || !m_view)
        return;
    // m_cmdOk stays true here; it is the disabled window that holds back further input.
    m_view->setWindowEnabled(false);
    m_accountWindows->openRegistration();
}

void LoginController::lupaPassword_Click() {
    if (!m_cmdOk || !m_accountWindows || !m_view)
        return;
    m_view->setWindowEnabled(false);
    m_accountWindows->openPasswordReset();
}

void LoginController::setLoginStatus(const QString& text) {
    if (m_view)
        m_view->setStatus(text);
}

void LoginController::connecting(bool registration) {
    // The registration window's own status line comes with that window.
    if (!registration)
        setLoginStatus(QStringLiteral(" Harap tunggu..."));
}

void LoginController::sendingLogin() {
    setLoginStatus(QStringLiteral(" Terhubung ke server..."));
}

void LoginController::cannotConnectStatus() {
    setLoginStatus(QString::fromLatin1(kCannotConnectText));
}

// Builds the login message from the boxes at the moment of sending; without a view it is empty.
std::string LoginController::loginRequest() {
    if (!m_view)
        return {};
    std::string user = text::toAnsi(m_view->userNameText()).toStdString();
    std::string password = text::toAnsi(m_view->passwordText()).toStdString();
    std::string request = protocol::encode(protocol::LoginRequest{
        .user = user, .password = password, .machine = m_account.MacAddress});
    // The strings are moved away here, so the request has to be encoded before this.
    if (m_rejoin)
        m_rejoin->keep(std::move(user), std::move(password));
    return request;
}

void LoginController::loginConnectFailed() {
    enableForm();
}

void LoginController::enableForm() {
    // Set before the view is tested, so the gate opens even when there is no window to update.
    m_cmdOk = true;
    if (!m_view)
        return;
    m_view->setBoxesEnabled(true);
    m_view->setLoginImage(0);
    m_view->focusUserName();
}

// Code 0 refuses the login, 1 and 3 end the program after a message, 2 logs in without a seat and
// 4 with one. Any other code changes only the status number and goes on to the closing steps.
void LoginController::LoginReply(const protocol::Fields& f) {
    const auto m = protocol::decode<protocol::LoginReply>(f);
    m_session.setStatusNumber(str(m.status));
    const std::string_view code = m.code;
    // Read before m_rejoin->loggedIn() below, so that it still tells how this login began if that
    // call changes the state.
    const bool rejoining = m_rejoin && m_rejoin->active();
    if (code == "0" && rejoining) {
        // Refused on the way back (the password was changed meanwhile): the server says why
        // and the run ends, as it would have without the attempts.
        m_rejoin->stop();
        m_conn.closeSocket();
        m_dialogs.MsgBoxKu(text::fromAnsi(m.message), shell::box::Critical,
                           QString::fromLatin1(kError));
        m_conn.endProgram();
        return;
    }
    if (code == "0") {
        m_conn.closeSocket();
        const QString text = text::fromAnsi(m.message);
        setLoginStatus(QLatin1Char(' ') + text);
        m_dialogs.MsgBoxKu(text, shell::box::Critical, QString::fromLatin1(kError));
        // Gives back the gate that DoLogin took, so the player can try again.
        enableForm();
        return;
    }
    if (code == "1" || code == "3") {
        m_dialogs.systemBox(text::fromAnsi(m.message), shell::box::Critical);
        m_conn.endProgram();
        return;
    }
    if ((code == "2" || code == "4") && m_rejoin)
        m_rejoin->loggedIn();
    if (code == "2")
        loggedIn(m, rejoining);
    else if (code == "4")
        resumeSeat(m);
    // Also covers a broken reply: once the connection has ended, neither the chat nor the watchdog
    // is touched.
    if (!m_conn.ended())
        closingSteps();
}

// Steps A: logged in, not seated. Back in after a loss, the announcement is not shown again.
void LoginController::loggedIn(const protocol::LoginReply& m, bool rejoined) {
    const auto balance = protocol::fieldWholeAs<int32_t>(m.balance);
    const auto credit = protocol::fieldWholeAs<int32_t>(m.credit);
    // Both figures are checked before anything is stored, so a broken reply leaves the money and
    // the windows as they were.
    if (!balance || !credit) {
        m_conn.ForcedDisconnect(); // figures that do not fit: the reply is broken
        return;
    }
    m_session.setMoney(*balance, *credit);
    if (m_view)
        m_view->hideWindow();
    m_session.setAnnouncement(str(m.message));
    if (m_table) {
        m_table->loadSettingsAndShow();
        m_table->enablePilihMeja();
        if (!rejoined)
            m_table->showAnnouncement();
    }
}

// Steps B: logged in and still seated at a table.
void LoginController::resumeSeat(const protocol::LoginReply& m) {
    const auto balance = protocol::fieldWholeAs<int32_t>(m.balance);
    const auto money = protocol::fieldWhole(m.credit);
    std::optional<int32_t> credit;
    if (money) {
        // The reply carries money here, while the session counts credits of the table's unit. With
        // a unit of 1000, 25400 gives 25.4 and so 25; in the default rounding mode a half goes to
        // the even number, so 2500 gives 2.
        const double c =
            std::nearbyint(static_cast<double>(*money) / game::CreditUnitOf(m.tableValue));
        // Converting a double outside the int32_t range is undefined, so the range is tested
        // first; a value that fails leaves credit empty and the reply is rejected below.
        if (c >= INT32_MIN && c <= INT32_MAX)
            credit = static_cast<int32_t>(c);
    }
    std::array<std::optional<int16_t>, 4> jackpots;
    bool jackpotsOk = true;
    const std::array<std::string_view, 4> jackpotFields = {m.jackpot1, m.jackpot2, m.jackpot3,
                                                           m.jackpot4};
    for (size_t i = 0; i < 4; ++i) {
        // Each jackpot must fit 16 bits: 32767 is accepted, 40000 makes the whole reply broken.
        jackpots[i] = protocol::fieldWholeAs<int16_t>(jackpotFields[i]);
        jackpotsOk &= jackpots[i].has_value();
    }
    if (!balance || !credit || !jackpotsOk) {
        m_conn.ForcedDisconnect(); // figures that do not fit: the reply is broken
        return;
    }
    m_session.setMoney(*balance, *credit);
    m_session.seatAt(str(m.table), str(m.tableValue));
    m_lobby.TableClass = str(m.tableValue);
    if (m_view)
        m_view->hideWindow();
    m_session.setAnnouncement(str(m.message));
    // Set before the seat request goes out, so that the reply to it finds the flag in place.
    m_account.ResumeSeat = true;
    if (m_table)
        m_table->loadSettingsAndShow();
    m_session.setJackpots({*jackpots[0], *jackpots[1], *jackpots[2], *jackpots[3]});
    m_lobby.PendingStageBet = 0;
    // The table number is the one seatAt stored above, so the session must be seated before this
    // is built.
    m_conn.SendToServer(protocol::encode(protocol::TakeSeatRequest{
        .table = m_session.state().TableNumber, .user = m_account.UserName}));
}

// Refusals and program-ending codes return before this, so they leave the watchdog as it is.
void LoginController::closingSteps() {
    if (m_table && m_table->chatVisible())
        m_table->bringChatToFront();
    m_conn.stopWatchdog();
}

} // namespace mv::account
