#pragma once

#include "client/game/paytable.h"
#include "client/game/player_commands.h"
#include "client/game/table_parts.h"
#include "client/game/table_state.h"
#include "client/net/command_sender.h"

#include "client/shell/game_timer.h"

#include <QObject>
#include <functional>
#include <vector>

namespace mv::game {

// The deal of each stage card by card, the end of the round (dimmed cards, the blinking row,
// the bonus spin), the payout counted into the credit and the post-round pause.
class RoundAnimator final : public QObject, public RoundAnimation {
    Q_OBJECT
public:
    RoundAnimator(TableState& state, Paytable& paytable, net::CommandSender& connection,
                  PlayerCommands& commands, QObject* parent = nullptr);

    void setParts(TableLifecycle* life, TableWindowOps* window, TableScreen* screen);

    // RoundAnimation
    void Draw_Card(int stage) override;
    void Draw_Card_Real(int stage, bool skipPrevBet) override;
    void whenDealDone(std::function<void()> then) override;
    void TransferMoney() override;
    // Starts the colokan bonus's part when one is due; false when none is.
    bool startColokanPart();
    void resetTransfer() override;
    bool transferRunning() const override { return m_payoutStep.isActive(); }
    bool pauseRunning() const override { return m_postRoundPause.isActive(); }
    void startBlink() override;
    void startSpinRedraw() override { m_redraw.start(); }
    int dealInterval() const override { return m_cardDeal.interval(); }
    void setDealInterval(int ms) override { m_cardDeal.setInterval(ms); }

    void ShowResultCards();

    // Timer ticks.
    void onStageCardsWaitTick();
    void onCardDealTick();
    void onPayoutStepTick();
    void onRedrawTick();
    void onBlinkTick();
    void onPostRoundPauseTick();

    bool waitRunning() const { return m_stageCardsWait.isActive(); }
    bool dealRunning() const { return m_cardDeal.isActive(); }
    bool blinkRunning() const { return m_blink.isActive(); }
    // Stops the row blink (a new round, or the demo).
    void stopBlink() { m_blink.stop(); }
    // Every timer stopped where it stands, nothing left to follow a deal, the counters as at
    // the start.
    void halt();

    // Counters of the table window.
    int CardsToReveal = 0;
    int NextCardSlot = 0;
    int DealStage = 0;
    int PauseTick = 0;
    int TransferStep = 1;
    bool SpinLapDone = false;
    bool BlinkOff = false;

private:
    int32_t paytableWin() const;
    void dealStopped();

    TableState& s;
    Paytable& m_paytable;
    net::CommandSender& m_conn;
    PlayerCommands& m_commands;
    TableLifecycle* m_life = nullptr;
    TableWindowOps* m_window = nullptr;
    TableScreen* m_screen = nullptr;
    std::vector<std::function<void()>> m_afterDeal;

    shell::GameTimer
        m_stageCardsWait;        // TimerWait: 100 ms: waits for the cards of a requested stage
    shell::GameTimer m_cardDeal; // Timer_DrawCard: one card per tick, at the speed of the settings
    shell::GameTimer m_payoutStep; // TimerTransfer: one credit of the payout per tick
    shell::GameTimer m_redraw;     // TimerRedraw: redraws the screen while a payout or a spin runs
    shell::GameTimer m_blink;      // TimerBlink: 300 ms: the winning row blinks, or the light moves
    shell::GameTimer m_postRoundPause; // Timer_Temp: 400 ms: the post-round pause
};

} // namespace mv::game
