#pragma once

#include "client/game/music_queue.h"
#include "client/game/paytable.h"
#include "client/game/player_commands.h"
#include "client/game/round_animator.h"
#include "client/game/table_parts.h"
#include "client/game/table_state.h"
#include "client/net/command_sender.h"
#include "client/settings/player_options.h"
#include "client/shell/dialogs.h"

#include "client/shell/game_timer.h"

#include <QObject>

namespace mv::game {

// The demo hand: five kings of a kind, by sheet cell, slots 0 to 6.
inline constexpr std::array<int, 7> kDemoHand = {53, 54, 52, 54, 38, 12, 51};

// The table around the rounds: the game start at a seat, readying the table, the demo
// without credit, the bonus notice and leaving.
class TableLife final : public QObject, public TableLifecycle {
    Q_OBJECT
public:
    TableLife(TableState& state, Paytable& paytable, settings::PlayerOptions& options,
              net::CommandSender& connection, shell::Dialogs& dialogs, PlayerCommands& commands,
              RoundAnimator& animator, MusicQueue& music, const std::string& userName,
              bool& resumeSeat, QObject* parent = nullptr);

    void setParts(TableWindowOps* window, TableScreen* screen);
    // What the lobby knew of the chosen table.
    void setTableChoice(const TableChoice* choice) { m_choice = choice; }

    // The table window's load.
    void load();

    // TableLifecycle
    void startGame() override;
    void enableDemo() override;
    void disableDemo() override;
    void stopDemo() override { m_demoAnimation.stop(); }
    void startBonusNotice() override { m_bonusNotice.start(); }

    void SetCardStyle(int style);
    // "Keluar" from the File menu, and F4: ends at once, nothing sent; the music stops.
    void mnGantung();
    // The window's close request: leaves the table after asking.
    void mnTinggalMeja();

    void onDemoAnimationTick();
    void onBonusNoticeTick();
    // The demo and the bonus notice stopped.
    void halt();
    bool demoRunning() const { return m_demoAnimation.isActive(); }
    bool bonusNoticePending() const { return m_bonusNotice.isActive(); }

    int DemoStep = 0;
    int LogoTicks = 0;

private:
    void clearBetsAndRedraw();

    TableState& s;
    Paytable& m_paytable;
    settings::PlayerOptions& m_options;
    net::CommandSender& m_conn;
    shell::Dialogs& m_dialogs;
    PlayerCommands& m_commands;
    RoundAnimator& m_anim;
    MusicQueue& m_music;
    const std::string& m_userName;
    bool& m_resumeSeat;
    TableWindowOps* m_window = nullptr;
    TableScreen* m_screen = nullptr;
    const TableChoice* m_choice = nullptr;

    shell::GameTimer m_demoAnimation; // TimerDemo: 500 ms: the demo animation
    shell::GameTimer m_bonusNotice;   // TimerBonus: 2000 ms, once: the bonus-credit notice
};

} // namespace mv::game
