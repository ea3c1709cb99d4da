#pragma once

#include "client/game/paytable.h"
#include "client/game/table_session.h"
#include "client/lobby/lobby_state.h"
#include "client/lobby/table_list.h"
#include "client/net/command_sender.h"
#include "client/net/inbound.h"
#include "client/shell/dialogs.h"
#include "client/shell/game_timer.h"
#include "client/shell/table_hold.h"
#include "protocol/game_facts.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace mv::lobby {

// The grid's tint for each tab, in the order of protocol::kTableClasses.
extern const std::array<QColor, protocol::kTableClasses.size()> kTabTints;

// Tab of a class text ("500" -> 0 ... "10" -> 5; anything else 0).
int tabOfClass(std::string_view tableClass);

// The lobby window's controls as the lobby logic drives them. Rows are numbered from 1.
class LobbyView {
public:
    virtual ~LobbyView() = default;
    virtual void showLobby() = 0; // modeless, over the table window
    virtual void closeLobby() = 0;
    virtual bool lobbyOpen() const = 0;
    virtual void setStatus(const QString& text) = 0;
    virtual QString status() const = 0;
    virtual void setFrameEnabled(bool enabled) = 0;
    virtual void setTabsEnabled(bool enabled) = 0;
    virtual void selectTab(int index) = 0;
    virtual void setTint(const QColor& tint) = 0;
    virtual void clearGrid() = 0;
    virtual int rowCount() const = 0;
    virtual void setRow(int row, const TableEntry& entry) = 0;
    virtual void selectRow(int row) = 0;
    virtual int selectedRow() const = 0; // 0 when none
    virtual void focusGrid() = 0;
    virtual void setSelectEnabled(bool enabled) = 0;
    virtual bool selectEnabled() const = 0;
};

// The table window as the lobby sees it.
class LobbyHost : public virtual shell::TableHold {
public:
    virtual void setPilihMejaEnabled(bool enabled) = 0;
    virtual void setTableCursor() = 0;
    virtual void startGame() = 0;
};

// The lobby: the tables of one class at a time and the choice of a seat.
class LobbyController final : public QObject, public net::LobbyInbound, public game::TableChoice {
    Q_OBJECT
public:
    LobbyController(LobbyState& lobby, game::TableSession& table, net::CommandSender& connection,
                    shell::Dialogs& dialogs, const std::string& userName, const bool& resumeSeat,
                    QObject* parent = nullptr);

    void setView(LobbyView* view) { m_view = view; }
    // The window is made when it is first needed.
    void setViewFactory(std::function<LobbyView*()> make) { m_makeView = std::move(make); }
    void setHost(LobbyHost* host) { m_host = host; }

    void OpenLobby(const std::string& tableClass);
    // The lobby's load: the view has been created and shown.
    void load();
    void tabChanged(int index);
    void onTabChangeDelayTick();
    void pick();
    void rightClick();
    // The lobby closes by its button, Esc or its close box.
    void closed();

    // net::LobbyInbound
    void TableList(std::string_view whole) override;
    void SeatReply(std::string_view whole) override;

    const std::vector<TableEntry>& tableList() const { return m_tableList; }
    int SelectedTable = 0;
    // What the lobby knew of the chosen table, for the game start.
    game::ChosenTable chosenTable() const override;
    bool timerRunning() const { return m_tabChangeDelay.isActive(); }

private:
    LobbyView* view();
    void closeLobby();
    void tableTaken();

    LobbyState& m_lobby;
    game::TableSession& m_session;
    net::CommandSender& m_conn;
    shell::Dialogs& m_dialogs;
    const std::string& m_userName;
    const bool& m_resumeSeat;
    LobbyView* m_view = nullptr;
    std::function<LobbyView*()> m_makeView;
    LobbyHost* m_host = nullptr;
    std::vector<TableEntry> m_tableList; // entries from index 0; overwritten, never shortened
    protocol::TableList m_list;          // the last list received
    shell::GameTimer m_tabChangeDelay;   // Timer1: one shot, 100 ms after a tab change
};

} // namespace mv::lobby
