/*
 * Turns the table state into timed steps: cards appear one per tick, a finished round is shown and
 * paid, and a pause closes it. Draw_Card waits for the phase CardsIn, Draw_Card_Real sets how many
 * cards to turn, and the deal tick turns them and, at stage 4, hands a win to the payout or a
 * round without one to the pause. The payout tick adds credits part by part until resetTransfer
 * puts in the server's figures and starts the same pause. The timers share TableState with the
 * code that applies server messages, whose phase changes release a waiting deal.
 */
#include "client/game/round_animator.h"

#include "protocol/cards.h"
#include "protocol/requests.h"

namespace mv::game {

namespace {
constexpr int kDimmed = -70;
constexpr int kTransferMs = 1; // the shortest timer period
constexpr int kRedrawMs = 300;
constexpr int kRedrawAfterBonusMs = 100;
constexpr int kMaxBet = 200; // a total bet of four full stages

// Code 0 means no win and has to stay outside the range, since callers use the code as an index
// into JackpotValues right after this test.
bool isJackpotHand(int code) {
    return code >= 1 && code <= kJackpotRows;
}
} // namespace

RoundAnimator::RoundAnimator(TableState& state, Paytable& paytable, net::CommandSender& connection,
                             PlayerCommands& commands, QObject* parent)
    : QObject(parent), s(state), m_paytable(paytable), m_conn(connection), m_commands(commands),
      m_stageCardsWait(100, [this] { onStageCardsWaitTick(); }),
      m_cardDeal(110, [this] { onCardDealTick(); }),
      m_payoutStep(kTransferMs, [this] { onPayoutStepTick(); }),
      m_redraw(kRedrawMs, [this] { onRedrawTick(); }), m_blink(300, [this] { onBlinkTick(); }),
      m_postRoundPause(400, [this] { onPostRoundPauseTick(); }) {
    m_payoutStep.setPrecise();
    m_payoutStep.setFramePaced(true);
    m_redraw.setFramePaced(false);
}

// Waiting continuations are dropped, not run, so nothing queued behind an abandoned deal can start
// later. NextCardSlot is reset because a new deal goes on from wherever it stands.
void RoundAnimator::halt() {
    for (shell::GameTimer* t :
         {&m_stageCardsWait, &m_cardDeal, &m_payoutStep, &m_redraw, &m_blink, &m_postRoundPause})
        t->stop();
    m_afterDeal.clear();
    CardsToReveal = 0;
    NextCardSlot = 0;
    DealStage = 0;
    PauseTick = 0;
    TransferStep = 1;
    SpinLapDone = false;
    BlinkOff = false;
}

// The three pointers start as null and the ticks use them directly, so this has to run before the
// first deal or payout.
void RoundAnimator::setParts(TableLifecycle* life, TableWindowOps* window, TableScreen* screen) {
    m_life = life;
    m_window = window;
    m_screen = screen;
}

void RoundAnimator::Draw_Card(int stage) {
    // A request is ignored while a deal is under way. The flag is set by the first wait tick
    // rather than here, and cleared when the reveal ends.
    if (s.DealPending)
        return;
    m_commands.startCommandWatchdog();
    DealStage = stage;
    m_stageCardsWait.start();
}

void RoundAnimator::onStageCardsWaitTick() {
    s.DealPending = true;
    if (s.Round != RoundPhase::CardsIn)
        return;
    Draw_Card_Real(DealStage, false);
    m_stageCardsWait.stop();
}

// With skipPrevBet true nothing is sent and the cards must already be in the state; RoundMessages
// shows a rejoined or replayed round that way. With false, the command names s.Stage, while the
// parameter only picks the number of cards. The four stages turn 3, 2, 1 and 3 cards: slots 0, 1,
// 2, then 3, 4, then 5, then 6, 1, 3, so slots 1 and 3 come up twice, first as backs.
void RoundAnimator::Draw_Card_Real(int stage, bool skipPrevBet) {
    if (!skipPrevBet) {
        if (s.Stage > 1)
            s.advance(RoundEvent::StageDealAsked); // the reveal pauses until they arrive
        m_conn.resetIdle();
        if (s.OpenAllCard)
            s.LastCommand =
                protocol::encode(protocol::OpenAllRequest{.stage = protocol::number(s.Stage)});
        else if (s.Stage > 1)
            s.LastCommand =
                protocol::encode(protocol::DealRequest{.stage = protocol::number(s.Stage)});
        if (s.OpenAllCard || s.Stage > 1)
            m_conn.SendToServer(s.LastCommand);
    }
    switch (stage) {
    case 1:
        CardsToReveal = 3;
        m_window->setLogoVisible(false);
        break;
    case 2: CardsToReveal = 2; break;
    case 3:
        CardsToReveal = 1;
        s.JackpotRowsLit = true;
        break;
    case 4: CardsToReveal = 3; break;
    default: return;
    }
    m_cardDeal.start();
}

// Runs the continuation at once if no reveal is running, so a caller need not know whether
// Draw_Card_Real started one.
void RoundAnimator::whenDealDone(std::function<void()> then) {
    if (m_cardDeal.isActive())
        m_afterDeal.push_back(std::move(then));
    else
        then();
}

void RoundAnimator::dealStopped() {
    m_cardDeal.stop();
    // The list is emptied before anything runs because a continuation may start the next stage and
    // queue another one, as dealStages does. That one must wait for the new deal, and adding it to
    // the list being walked would invalidate the loop.
    std::vector<std::function<void()>> waiting;
    waiting.swap(m_afterDeal);
    for (auto& then : waiting)
        then();
}

void RoundAnimator::onCardDealTick() {
    if (s.Round == RoundPhase::CardsAsked)
        return; // paused until the stage's cards are in
    // Reached only when the stage's cards are in, so the watchdog keeps guarding the unanswered
    // command while the reveal is paused.
    m_commands.stopCommandWatchdog();
    if (s.Stage >= 1 && s.Stage <= 3) {
        const int slot = NextCardSlot;
        if (slot >= 0 && slot <= 6) {
            // Slots 1 and 3 are dealt face down.
            const uint8_t code = s.Cards[static_cast<size_t>(slot)];
            if (slot == 1 || slot == 3)
                m_window->setCardBox(slot, protocol::kBackCell, 0);
            else if (protocol::isCard(code))
                m_window->setCardBox(slot, protocol::cellOf(code), 0);
        }
        ++NextCardSlot;
        if (--CardsToReveal > 0)
            return;
        ++s.Stage;
        // When all cards are opened the same timer runs on into the next stage, and the
        // continuations wait until stage 4 is done.
        if (s.OpenAllCard) {
            CardsToReveal = s.StageCardCount[s.Stage];
            return;
        }
        m_window->setHandCursor();
        s.InputLocked = false;
        s.DealPending = false;
        dealStopped();
        return;
    }
    if (s.Stage != 4)
        return;
    // The last stage: slot 6, then the face-down slots 1 and 3 are turned.
    if (CardsToReveal > 0) {
        if (NextCardSlot >= 0 && NextCardSlot <= 6 &&
            protocol::isCard(s.Cards[static_cast<size_t>(NextCardSlot)]))
            m_window->setCardBox(NextCardSlot,
                                 protocol::cellOf(s.Cards[static_cast<size_t>(NextCardSlot)]), 0);
        if (NextCardSlot == 1)
            NextCardSlot = 3;
        else if (NextCardSlot > 5)
            NextCardSlot = 1;
        --CardsToReveal;
    }
    // The lock holds from the last card until the result is turned; ticks in between draw nothing
    // and just look at the phase.
    if (CardsToReveal <= 0)
        s.InputLocked = true;
    if (CardsToReveal > 0 || s.Round != RoundPhase::ResultIn)
        return; // the result has not arrived yet

    ShowResultCards();
    s.DealPending = false;
    m_window->setHandCursor();
    s.InputLocked = false;
    PauseTick = 0;
    if (s.HandCode != 0) {
        s.WinPending = true;
        if (isJackpotHand(s.HandCode) && !s.SpinActive) {
            TransferMoney(); // the jackpot is paid at once
        } else if (s.HandCode == 5 && s.ColokanHit == '1') {
            // applyResult left CollectRequested set for this hand, and startColokanPart pays
            // nothing while it is set.
            s.CollectRequested = false;
            TransferMoney(); // the colokan bonus is paid at once
        }
    } else {
        s.WinPending = false;
    }
    if (!s.WinPending)
        m_postRoundPause.start();
    else if (!m_payoutStep.isActive() && !s.SpinActive)
        m_window->playerTurn();
    s.advance(RoundEvent::ResultTurned);
    // Comes last so that a continuation can overrule what was set above, as RoundReplay does with
    // Stage and PauseTicks.
    dealStopped();
}

// DimSlots[3] is a flag, not a slot: 1 after a win, 0 otherwise. Entries 1 and 2 name the cards to
// dim, with 7 for none. SpinRow starts at 11, one above the rows the light visits, so the first
// blink tick puts it on 10.
void RoundAnimator::ShowResultCards() {
    if (s.DimSlots[3] == 0)
        return;
    if (s.SpinActive) {
        s.SpinRow = 11;
        SpinLapDone = false;
        m_window->startSpinDisplay();
    }
    startBlink();
    for (int i = 1; i <= 2; ++i) {
        const uint8_t slot = s.DimSlots[static_cast<size_t>(i)];
        if (slot < 7 && protocol::isCard(s.Cards[slot]))
            m_window->setCardBox(slot, protocol::cellOf(s.Cards[slot]), kDimmed);
    }
}

void RoundAnimator::startBlink() {
    BlinkOff = false;
    m_blink.start();
}

void RoundAnimator::onBlinkTick() {
    if (!s.SpinActive) {
        BlinkOff = !BlinkOff;
        m_screen->DrawWinRow(s.HandCode, BlinkOff);
        return;
    }
    // The light makes one full lap before it may stop. For hand 4 the ticks give rows 10 down to
    // 1, the 11th wraps to 10 and sets SpinLapDone, the 17th reaches row 4 again and the 18th ends
    // the spin here.
    if (s.SpinRow == s.HandCode && SpinLapDone) {
        // The light stops on the hand's row: its multiplier moves to the target row.
        m_screen->DrawJPHighLite();
        s.SpinActive = false;
        s.PaytableBoosted = true;
        const int old = s.HandCode;
        s.HandCode = s.SpinTargetCode;
        auto& m = m_paytable.HandMultipliers;
        // If the hand's row pays 7 and the target row 20, the target now pays 27 and the old row
        // 0; a total bet of 40 then wins 1080. resetTransfer restores the multipliers.
        m[s.HandCode] += m[static_cast<size_t>(old)];
        s.PayoutLeft = m[s.HandCode] * s.totalBet();
        m[static_cast<size_t>(old)] = 0;
        // A spin into a jackpot row pays no jackpot: the end of the payout puts back the
        // value the row has now, not one left from an earlier round.
        if (isJackpotHand(s.HandCode))
            s.JackpotBeforeWin = s.JackpotValues[s.HandCode];
        m_window->playerTurn();
        return;
    }
    if (s.SpinRow == 11)
        s.SpinRow = 10;
    else
        --s.SpinRow;
    if (s.SpinRow == 0) {
        s.SpinRow = 10;
        SpinLapDone = true;
    }
}

int32_t RoundAnimator::paytableWin() const {
    const int32_t win = m_paytable.HandMultipliers[s.HandCode] * s.totalBet();
    return s.DoublePay ? 2 * win : win;
}

// The payout's parts follow each other here: the automatic ones (jackpot, max-bet bonus,
// colokan) while the player has not collected, then the paytable win once collected.
bool RoundAnimator::startColokanPart() {
    if (s.ColokanHit != '1' || s.CollectRequested)
        return false;
    s.Payout = PayoutPart::Colokan;
    s.PayoutLeft = s.ColokanBonus;
    return true;
}

// Pays the automatic parts while CollectRequested is clear and the collected win once it is set.
// In the second case Payout stays None, and the first tick then loads the paytable win.
void RoundAnimator::TransferMoney() {
    TransferStep = 1;
    s.Payout = PayoutPart::None;
    if (isJackpotHand(s.HandCode) && !s.SpinActive) {
        s.PayoutLeft = s.JackpotValues[s.HandCode];
        if (!s.CollectRequested)
            s.Payout = PayoutPart::Jackpot;
    }
    // A colokan beside a jackpot is counted after it.
    if (s.Payout == PayoutPart::None)
        startColokanPart();
    m_payoutStep.start();
    m_redraw.start();
}

void RoundAnimator::onPayoutStepTick() {
    if (!s.WinPending)
        return;
    // A part of 3 credits takes three paying ticks, leaving 2, 1 and 0. The end of the method
    // turns that 0 into -1, so the fourth tick pays nothing and moves on to the next part.
    s.PayoutLeft -= TransferStep;
    if (s.PayoutLeft >= 0)
        s.Credit += TransferStep;
    if (s.PayoutLeft >= 0 && s.Payout != PayoutPart::None) {
        // Only the figures that move are drawn; the periodic redraw covers the rest.
        switch (s.Payout) {
        case PayoutPart::Jackpot:
            m_screen->DrawJackpotValue(s.PayoutLeft, s.HandCode);
            m_screen->DrawCredit();
            break;
        case PayoutPart::Colokan:
            s.ColokanBonusShown = s.PayoutLeft;
            m_screen->DrawColokanBox(s.ColokanBonusShown, false);
            m_screen->DrawCredit();
            break;
        case PayoutPart::Paytable:
            m_screen->DrawRowWin(s.HandCode, s.PayoutLeft);
            m_screen->DrawCredit();
            break;
        case PayoutPart::MaxBetBonus:
        case PayoutPart::None: break;
        }
    } else {
        if (s.Payout == PayoutPart::Jackpot) {
            s.Payout = PayoutPart::None;
            // The step draws nothing for this bonus, so the periodic redraw is set to the step's
            // own interval to show the credit moving.
            if (s.totalBet() == kMaxBet) {
                s.Payout = PayoutPart::MaxBetBonus;
                s.PayoutLeft = s.HandCode <= 3 ? 2000 : 1000;
                m_redraw.setInterval(m_payoutStep.interval());
            } else {
                startColokanPart();
            }
            return;
        }
        if (s.Payout == PayoutPart::MaxBetBonus) {
            s.Payout = PayoutPart::None;
            s.MaxBetBonusDone = true;
            m_redraw.setInterval(kRedrawAfterBonusMs);
            if (startColokanPart())
                return;
        }
        if (s.Payout == PayoutPart::Colokan)
            s.Payout = PayoutPart::None;
        if (s.CollectRequested) {
            if (s.Payout == PayoutPart::Paytable) {
                if (s.DoublePay) {
                    s.DoublePay = false;
                    s.RedrawAfterPayout = true;
                }
                resetTransfer();
            } else {
                // A settled double pays its stake in place of the paytable win.
                s.PayoutLeft = s.Double == DoublePhase::Settled ? s.DoubleStake : paytableWin();
                s.Payout = PayoutPart::Paytable;
            }
            return;
        }
        // Only the automatic parts were paid: the rest waits for the player, unless it is
        // large or a top hand.
        m_payoutStep.stop();
        m_redraw.stop();
        s.PayoutLeft = paytableWin();
        // Hand 4 with 5000 left waits for the player, with 5001 it is collected at once; hands 1
        // to 3 are collected whatever the amount.
        if (s.PayoutLeft > 5000 || (s.HandCode >= 1 && s.HandCode <= 3)) {
            s.CollectRequested = true;
            TransferMoney();
        } else {
            m_window->playerTurn();
        }
        return;
    }
    if (s.PayoutLeft <= 0)
        s.PayoutLeft = -1;
}

void RoundAnimator::onRedrawTick() {
    m_screen->RedrawTable();
}

// Ends a payout, and also a lost double, where nothing was counted. The jackpot row was counted
// down for show and gets its earlier value back. After a spin the table is drawn before the
// multipliers are restored, and the closing redraw is skipped while PaytableBoosted is set.
void RoundAnimator::resetTransfer() {
    s.JackpotRowsLit = false;
    s.Balance = s.BalanceAfterRound;
    s.Credit = s.CreditAfterRound; // the server's figures replace the counted ones
    if (isJackpotHand(s.HandCode))
        s.JackpotValues[s.HandCode] = s.JackpotBeforeWin;
    if (s.RedrawAfterPayout || s.PaytableBoosted) {
        if (s.PaytableBoosted)
            m_screen->RedrawTable();
        else
            m_screen->clearAndRedraw();
        s.RedrawAfterPayout = false;
        if (s.PaytableBoosted)
            m_paytable.restoreMultipliers();
    }
    s.DoubleStake = 0;
    s.ColokanHit = '0';
    s.Payout = PayoutPart::None;
    m_payoutStep.stop();
    m_redraw.stop();
    // Undoes the quicker redraw that the max-bet bonus may have set.
    m_redraw.setInterval(kRedrawMs);
    m_blink.stop();
    s.WinPending = false;
    m_postRoundPause.start();
    if (!s.PaytableBoosted)
        m_screen->clearAndRedraw();
}

void RoundAnimator::onPostRoundPauseTick() {
    // PauseTicks ticks are counted and the next one ends the pause: 1 gives 800 ms, 4 gives 2
    // seconds. The value then falls back to 1, so a longer pause lasts for one round only.
    if (PauseTick < s.PauseTicks) {
        ++PauseTick;
        return;
    }
    s.PauseTicks = 1;
    m_postRoundPause.stop();
    s.JackpotRowsLit = false;
    PauseTick = 0;
    if (s.Credit == 0 && !s.WinPending) {
        m_screen->DrawCredit();
        m_life->enableDemo();
    } else if (!s.WinPending) {
        m_life->disableDemo();
    }
}

} // namespace mv::game
