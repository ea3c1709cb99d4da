/*
 * Drives the lobby from opening to a seat at a table. Opening locks the table window, picks the
 * tab of the wanted class and, after a short delay, asks for that class's tables; the reply fills
 * the grid and unlocks it. Picking a free table sends a seat request and locks input until the
 * seat reply arrives. That reply either starts the game or brings a new list, which goes through
 * the same path as an ordinary one. SelectedTable carries the choice from the pick to the reply
 * and the game start.
 */
#include "client/lobby/lobby.h"

#include "client/game/credit.h"
#include "client/text/ansi.h"
#include "protocol/replies.h"
#include "protocol/requests.h"
#include "protocol/texts.h"

namespace mv::lobby {

const std::array<QColor, protocol::kTableClasses.size()> kTabTints = {
    QColor(239, 237, 225), QColor(213, 213, 249), QColor(192, 250, 192),
    QColor(186, 225, 250), QColor(255, 217, 240), QColor(250, 216, 192),
};

namespace {
const char* const kWait = " Harap tunggu...";
const char* const kTaken = "Meja sedang ditempati pemain lain, silakan pilih meja yang lain";
const char* const kTakenTitle = "Meja Ada Pemain";
} // namespace

int tabOfClass(std::string_view tableClass) {
    for (size_t i = 0; i < protocol::kTableClasses.size(); ++i) {
        if (tableClass == protocol::kTableClasses[i].tableClass)
            return static_cast<int>(i);
    }
    // An unknown or empty class opens the first tab.
    return 0;
}

// The lobby state, user name and resume flag are kept as references: they are read afresh at each
// use and must outlive the controller.
LobbyController::LobbyController(LobbyState& lobby, game::TableSession& table,
                                 net::CommandSender& connection, shell::Dialogs& dialogs,
                                 const std::string& userName, const bool& resumeSeat,
                                 QObject* parent)
    : QObject(parent), m_lobby(lobby), m_session(table), m_conn(connection), m_dialogs(dialogs),
      m_userName(userName), m_resumeSeat(resumeSeat),
      m_tabChangeDelay(100, [this] { onTabChangeDelayTick(); }) {
    m_tabChangeDelay.setSingleShot(true);
}

// Uses the view that was set, or makes it on first use and keeps it for later openings.
LobbyView* LobbyController::view() {
    if (!m_view && m_makeView)
        m_view = m_makeView();
    return m_view;
}

void LobbyController::OpenLobby(const std::string& tableClass) {
    // Must be set before load, which derives the tab from it.
    m_lobby.TableClass = tableClass;
    m_host->setTableWindowEnabled(false);
    view()->showLobby();
    load();
}

void LobbyController::load() {
    // Every opening loads the window anew: an empty grid, so the list is always asked for.
    view()->clearGrid();
    view()->setStatus(QString::fromLatin1(kWait));
    // The grid and tabs stay locked until TableList brings the rows.
    view()->setFrameEnabled(false);
    view()->setTabsEnabled(false);
    view()->setSelectEnabled(true);
    const int tab = tabOfClass(m_lobby.TableClass);
    view()->selectTab(tab);
    tabChanged(tab);
}

void LobbyController::tabChanged(int index) {
    if (index < 0 || index >= static_cast<int>(protocol::kTableClasses.size()))
        return;
    view()->setStatus(QString::fromLatin1(kWait));
    // Kept to tell a real change of class from a repeated choice of the same tab.
    const std::string old = m_lobby.TableClass;
    m_lobby.TableClass = protocol::kTableClasses[static_cast<size_t>(index)].tableClass;
    view()->setTint(kTabTints[static_cast<size_t>(index)]);
    // The same class with rows on show needs no new request; after load has cleared the grid, the
    // request goes out even for the same class.
    if (old == m_lobby.TableClass && view()->rowCount() > 0)
        return;
    view()->clearGrid();
    m_tabChangeDelay.start();
}

void LobbyController::onTabChangeDelayTick() {
    m_tabChangeDelay.stop();
    // Reads the class at the tick, not at the click, so the request names the tab chosen last.
    m_conn.SendToServer(
        protocol::encode(protocol::ListTablesRequest{.tableClass = m_lobby.TableClass}));
}

void LobbyController::TableList(std::string_view whole) {
    if (whole.size() < 3)
        return;
    const std::string_view body = whole.substr(2);
    // A body this short is a notice in place of a list. The lobby closes first, which also unlocks
    // the table window, and then the text is shown.
    if (body.size() <= kNoticeMaxLength) {
        closeLobby();
        m_dialogs.MsgBoxKu(text::fromAnsi(body), shell::box::Exclamation, QStringLiteral("Info"));
        return;
    }
    m_list.parse(body); // a broken record ends the list; the rows before it stand
    for (size_t i = 0; i < m_list.size(); ++i) {
        // Grows the vector by one entry when the list is longer than any before it; other entries
        // are overwritten in place. Entry i is grid row i + 1.
        if (i == m_tableList.size())
            m_tableList.emplace_back();
        m_tableList[i] = entryOf(m_list, i);
        view()->setRow(static_cast<int>(i) + 1, m_tableList[i]);
    }
    // Widened to 64 bits so that the sum of balance and credit cannot overflow.
    if (static_cast<int64_t>(m_session.state().Balance) + m_session.state().Credit > 0) {
        view()->setStatus(QStringLiteral(" Credit = %1").arg(m_session.state().Balance));
    } else {
        view()->setStatus(QStringLiteral(" Tidak ada deposit!"));
        // Without money the tables can still be looked at, but not chosen.
        view()->setSelectEnabled(false);
    }
    view()->selectRow(1);
    view()->setFrameEnabled(true);
    view()->setTabsEnabled(true);
    view()->focusGrid();
}

// The checks run in order: money, credit left on a table, a valid row, a free table. Only when all
// pass does the seat request go out.
void LobbyController::pick() {
    if (static_cast<int64_t>(m_session.state().Balance) + m_session.state().Credit <= 0) {
        // The status line doubles as the message, normally the no-deposit text that TableList put
        // there.
        m_dialogs.MsgBoxKu(view()->status(), shell::box::Information, QStringLiteral("Isi Coin"));
        return;
    }
    // Credit still standing at a numbered table blocks a new seat; the player is sent back to the
    // table window.
    if (m_session.state().Credit > 0 && !m_session.state().TableNumber.empty()) {
        closeLobby();
        m_dialogs.MsgBoxKu(QString::fromLatin1(protocol::texts::kCreditLeft),
                           shell::box::Information, QStringLiteral("Gantung Coin"));
        return;
    }
    const int row = view()->selectedRow();
    if (row < 1 || row > static_cast<int>(m_tableList.size()))
        return;
    // Stored before the table is known to be free, because SeatReply and chosenTable read it
    // later.
    SelectedTable = row;
    const TableEntry& entry = m_tableList[static_cast<size_t>(row - 1)];
    if (!entry.Player.empty()) {
        tableTaken();
        return;
    }
    // From here on the grid, the table's input and the menu command are held, so no second choice
    // can overlap this one; SeatReply releases them.
    view()->setFrameEnabled(false);
    m_session.holdInput(true);
    m_host->setPilihMejaEnabled(false);
    view()->setStatus(QStringLiteral(" Sedang proses masuk meja ") + text::fromAnsi(entry.Number));
    m_conn.SendToServer(
        protocol::encode(protocol::TakeSeatRequest{.table = entry.Number, .user = m_userName}));
}

// Asks for the special results of the selected row. It leaves SelectedTable alone and works for
// occupied tables too.
void LobbyController::rightClick() {
    const int row = view()->selectedRow();
    if (row < 1 || row > static_cast<int>(m_tableList.size()))
        return;
    m_conn.SendToServer(protocol::encode(protocol::SpecialResultsRequest{
        .table = m_tableList[static_cast<size_t>(row - 1)].Number}));
}

void LobbyController::SeatReply(std::string_view whole) {
    if (whole.size() < 3)
        return;
    m_host->setTableCursor();
    // Releases the hold set by pick, whether or not the seat was granted.
    m_session.holdInput(false);
    const protocol::SeatReply reply = *protocol::decodeSeatReply(whole.substr(2));
    if (reply.granted) {
        m_host->setTableWindowEnabled(true);
        m_session.seatGranted(m_lobby.TableClass, std::string(reply.statusNumber));
        if (m_resumeSeat) {
            m_host->startGame();
            // The stage bet is put back after the game has started, then cleared so that a later
            // seat reply cannot put it back again.
            m_session.resumeStageBet(m_lobby.PendingStageBet);
            m_lobby.PendingStageBet = 0;
        } else {
            closeLobby();
            m_host->startGame();
        }
    } else {
        // A refusal carries a table list. TableList drops the first two characters of its message,
        // so "a:" fills that place; the call also unlocks the grid.
        TableList(std::string("a:") + std::string(reply.tableList));
        // The message appears only if the chosen table now shows a player; after a refusal with
        // the table still free, the new list stands without it.
        if (SelectedTable > 0 && SelectedTable <= static_cast<int>(m_tableList.size()) &&
            !m_tableList[static_cast<size_t>(SelectedTable - 1)].Player.empty())
            tableTaken();
    }
    m_host->setPilihMejaEnabled(true);
}

void LobbyController::tableTaken() {
    m_dialogs.MsgBoxKu(QString::fromLatin1(kTaken), shell::box::Information,
                       QString::fromLatin1(kTakenTitle));
}

// Without a valid choice the result keeps its default values. The row counts from 1, so row 3
// reads entry 2.
game::ChosenTable LobbyController::chosenTable() const {
    game::ChosenTable c;
    if (SelectedTable >= 1 && SelectedTable <= static_cast<int>(m_tableList.size())) {
        const TableEntry& e = m_tableList[static_cast<size_t>(SelectedTable - 1)];
        c.number = e.Number;
        c.jackpots = e.Jackpot;
    }
    return c;
}

void LobbyController::closeLobby() {
    m_tabChangeDelay.stop();
    if (view()->lobbyOpen())
        view()->closeLobby();
    // Runs even if the window was not open, so the table window is enabled in either case.
    // Repeating it does no harm, as both of its steps can be done twice.
    closed();
}

void LobbyController::closed() {
    // A tab change still waiting out its delay must not send a request for a lobby that is gone.
    m_tabChangeDelay.stop();
    m_host->setTableWindowEnabled(true);
}

} // namespace mv::lobby
