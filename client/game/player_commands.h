#pragma once

#include "client/game/paytable.h"
#include "client/game/table_parts.h"
#include "client/game/table_state.h"
#include "client/net/command_sender.h"

#include "client/shell/game_timer.h"

#include <QObject>
#include <functional>
#include <string>

namespace mv::game {

// Where a click on the table window landed. A click inside the band of the card row counts
// as a click on a card box.
enum class ClickTarget { Window, BetZone, RankZone, CardBox, Logo, Star };
enum class Button { Left, Right };

// The window-level facts the input guards read.
class TableInput {
public:
    virtual ~TableInput() = default;
    virtual bool chatVisible() const = 0;
    virtual bool tableEnabled() const = 0;
    virtual void disableTable() = 0;
    virtual void toggleTickerStrip() = 0; // F7
    virtual void openBonusWindow() = 0;   // the star
};

// The player's keys and clicks at the table, the coin moves and the watchdogs that guard the
// commands sent to the server.
class PlayerCommands final : public QObject {
    Q_OBJECT
public:
    PlayerCommands(TableState& state, net::CommandSender& connection, const std::string& userName,
                   QObject* parent = nullptr);

    void setParts(RoundAnimation* animation, TableLifecycle* life, TableWindowOps* window,
                  TableScreen* screen, TableInput* input);

    // A key went down; vk is its Windows virtual-key code.
    void keyDown(int vk);
    void click(ClickTarget target, Button button);

    void CoinIn();
    // Runs then(true) when the credit is 0 afterwards (or was already), then(false) when it
    // was refused or credit is left.
    void CoinOut(std::function<void(bool)> then);
    void AddBet(int amount, bool force);

    // The coin reply ("h" or "w") has been applied.
    void coinReplyArrived();

    // The command watchdog: started by every deal request, stopped when the reveal moves on.
    void startCommandWatchdog();
    void stopCommandWatchdog() { m_dealResend.stop(); }
    bool commandWatchdogRunning() const { return m_dealResend.isActive(); }
    bool coinWaitRunning() const { return m_coinReplyWait.isActive(); }
    // Both watchdogs stopped and a coin wait dropped with what was to follow it.
    void halt();

    void onDealResendTick();
    void onCoinReplyWaitTick();

    // Phases as the keys see them.
    bool decisionPhase() const;

private:
    bool guardsPass();
    bool bettingOpen() const;
    void betAndDeal(int amount, bool logo);
    void dealOrOpenAll(bool logo);
    void changeRank(int delta);
    void collect();
    void skipPayout();
    void decisionKey(int vk);
    void guessKey(int vk);
    void finishCoinWait();
    void sendDouble(std::string_view variant);
    void sendGuess(std::string_view guess, const char* shown);

    TableState& s;
    net::CommandSender& m_conn;
    const std::string& m_userName;
    RoundAnimation* m_anim = nullptr;
    TableLifecycle* m_life = nullptr;
    TableWindowOps* m_window = nullptr;
    TableScreen* m_screen = nullptr;
    TableInput* m_input = nullptr;

    shell::GameTimer
        m_dealResend; // TimerCek: 500 ms: re-sends an unanswered deal command, then gives up
    shell::GameTimer m_coinReplyWait; // TimerCek2: 500 ms: limits the wait for a coin reply

    enum class CoinWait { None, In, Out } m_coinWait = CoinWait::None;
    std::function<void(bool)> m_afterCoinOut;
};

} // namespace mv::game
