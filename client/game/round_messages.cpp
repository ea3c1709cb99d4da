/*
 * Applies the server's messages to the table state and starts what has to follow on the screen. A
 * rejoin, a resumed double and a replay rebuild a whole round and then deal or lay out its cards,
 * while stage cards and results answer a deal already running. applyResult serves both the live
 * result and the replay. For a deal, the handlers change the shared state and call advance, and
 * RoundAnimator's timers see the new phase and carry on. Bets and stakes arrive as money and are
 * divided by a unit taken from the table value; the coin-out reply alone brings its credit already
 * in credits.
 */
#include "client/game/round_messages.h"

#include "client/game/credit.h"
#include "client/game/figures.h"
#include "protocol/cards.h"
#include "protocol/replies.h"

#include <string>
#include <vector>

namespace mv::game {

namespace {

std::string str(std::string_view v) {
    return std::string(v);
}

// With a unit of 100, an amount of 5000 becomes 50 credits.
uint8_t credits8(std::string_view money, double unit) {
    return toField<uint8_t>(number(money) / unit);
}
int32_t credits32(std::string_view money, double unit) {
    return toField<int32_t>(number(money) / unit);
}

// The largest stage bet at a table of the given value: value / unit, at most 50.
int16_t maxStageBet(std::string_view value, double unit) {
    const int16_t m = toField<int16_t>(number(value) / unit);
    // A value of 8000 at a unit of 100 gives 80 and is cut to 50; a negative one becomes 0.
    return m > 50 ? 50 : (m < 0 ? 0 : m);
}

void setJackpots(TableState& s, std::array<std::string_view, 4> values) {
    // The index is also the hand code of the jackpot row, so it runs from 1 while the incoming
    // array starts at 0.
    for (size_t k = 1; k <= 4; ++k)
        s.JackpotValues[k] = toField<int16_t>(number(values[k - 1]));
}

void setStageBets(TableState& s, std::array<std::string_view, 4> money, double unit) {
    for (size_t i = 1; i <= 4; ++i)
        s.StageBet[i] = credits8(money[i - 1], unit);
}

// Counting stops at the first stage without a bet: bets of 10, 10, 0, 5 give 2.
int leadingStagesWithBet(const TableState& s) {
    int n = 0;
    while (n < 4 && s.StageBet[static_cast<size_t>(n + 1)] != 0)
        ++n;
    return n;
}

// A slot (0..6) from a 1-based position; anything else is no slot (7).
uint8_t dimSlotOf(std::string_view field) {
    // "3" gives slot 2, while "0" and "8" give 7. The range is tested on the double, before the
    // cast, because casting a value that does not fit is undefined.
    const double v = std::nearbyint(number(field)) - 1;
    return (v >= 0 && v <= 6) ? static_cast<uint8_t>(v) : 7;
}

} // namespace

RoundMessages::RoundMessages(TableState& state, Paytable& paytable, net::CommandSender& connection,
                             PlayerCommands& commands)
    : s(state), m_paytable(paytable), m_conn(connection), m_commands(commands) {}

void RoundMessages::setParts(RoundAnimation* animation, TableLifecycle* life,
                             TableWindowOps* window, TableScreen* screen) {
    m_anim = animation;
    m_life = life;
    m_window = window;
    m_screen = screen;
}

// Fills slots from firstSlot up to 6 and ignores further entries. Slots the list does not reach
// keep their old cards, so a short list does not clear the rest. An empty list still writes one
// entry, made from the empty text, to firstSlot.
void RoundMessages::parseCardList(std::string_view list, TableState& s, int firstSlot) {
    int slot = firstSlot;
    size_t start = 0;
    while (slot <= 6 && start <= list.size()) {
        const size_t bar = list.find('|', start);
        const std::string_view part = list.substr(
            start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
        s.Cards[static_cast<size_t>(slot++)] = cardCodeOf(part);
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
}

// Deals the stages that carry a bet, one after the other, then continues.
void RoundMessages::dealStages(int stage, std::function<void()> done) {
    // Testing the stage first keeps the index within the four bets. With bets on stages 1 and 2
    // the method deals both, each call queued behind the deal before it, and then runs done;
    // without a bet on stage 1 done runs at once.
    if (stage > 4 || s.StageBet[static_cast<size_t>(stage)] == 0) {
        done();
        return;
    }
    m_anim->Draw_Card_Real(stage, true);
    m_anim->whenDealDone([this, stage, done] { dealStages(stage + 1, done); });
}

void RoundMessages::RoundJoin(const protocol::Fields& f) {
    const auto m = protocol::decode<protocol::RoundJoin>(f);
    s.StatusNumber = str(m.status);
    s.ResumeRound = true;
    m_window->reloadSettings();
    parseCardList(m.cards, s, 0);
    s.TableNumber = str(m.table);
    const double unit = wholeUnitOf(m.tableValue);
    s.Balance = toField<int32_t>(number(m.balance));
    s.ColokanRank = toField<uint8_t>(number(m.colokan));
    s.MaxStageBet = maxStageBet(m.tableValue, unit);
    s.Credit = credits32(m.credit, unit);
    m_window->showTableWindow();
    m_life->startGame();
    setStageBets(s, {m.bet1, m.bet2, m.bet3, m.bet4}, unit);
    setJackpots(s, {m.jackpot1, m.jackpot2, m.jackpot3, m.jackpot4});
    s.TableValue = str(m.tableValue);
    // The reveal tick goes by s.Stage, not by the number passed to Draw_Card_Real, so both have to
    // start at 1.
    s.Stage = 1;
    m_life->stopDemo();
    s.TableActive = true;
    // Copied into a string of its own because the lambda runs after the deal, many ticks after
    // this handler has returned.
    const std::string announce = str(m.announcement);
    dealStages(1, [this, announce] {
        s.advance(RoundEvent::RoundRejoined);
        s.AnnounceText = announce;
        if (m_window->chatVisible())
            m_window->bringChatToFront();
        m_conn.stopWatchdog();
        m_screen->RedrawTable();
        m_window->enableTableWindow();
    });
}

void RoundMessages::RoundResumeDouble(const protocol::Fields& f) {
    const auto m = protocol::decode<protocol::RoundResumeDouble>(f);
    m_window->reloadSettings();
    // Slot 0 is left out: it belongs to the hidden card, which DoubleAnswer shows.
    parseCardList(m.cards, s, 1);
    s.StatusNumber = str(m.status);
    s.ResumeRound = true;
    const double unit = wholeUnitOf(m.tableValue);
    s.HandCode = handCodeOf(m.hand);
    s.TableNumber = str(m.table);
    s.Credit = credits32(m.credit, unit);
    // The AfterRound figures are filled as well because resetTransfer copies them over Balance and
    // Credit; otherwise the resumed round would end on old values.
    s.Balance = s.BalanceAfterRound = toField<int32_t>(number(m.balance));
    s.CreditAfterRound = s.Credit;
    s.ColokanRank = toField<uint8_t>(number(m.colokan));
    m_window->showTableWindow();
    m_life->startGame();
    setStageBets(s, {m.bet1, m.bet2, m.bet3, m.bet4}, unit);
    s.Stage = static_cast<uint8_t>(leadingStagesWithBet(s));
    s.PrevStage = s.Stage;
    setJackpots(s, {m.jackpot1, m.jackpot2, m.jackpot3, m.jackpot4});
    s.TableValue = str(m.tableValue);
    s.MaxStageBet = maxStageBet(m.tableValue, unit);
    s.DoubleStake = credits32(m.stake, unit);
    m_life->stopDemo();
    m_window->setLogoVisible(false);
    m_anim->startBlink();
    s.TableActive = true;
    s.Double = DoublePhase::Staked;
    // The payout tick does nothing while WinPending is false, so a collected stake could not be
    // counted without this.
    s.WinPending = true;
    LayoutDoubleCards();
    s.advance(RoundEvent::DoubleRejoined);
    // The text is cut at the first "}%". If there is none, find returns npos and substr keeps the
    // whole text.
    s.AnnounceText = str(m.announcement.substr(0, m.announcement.find("}%")));
    if (m_window->chatVisible())
        m_window->bringChatToFront();
    m_conn.stopWatchdog();
    m_window->enableTableWindow();
}

void RoundMessages::RoundReplay(const protocol::Fields& f) {
    const auto m = protocol::decode<protocol::RoundReplay>(f);
    s.ResumeRound = true;
    m_window->reloadSettings();
    // Kept so that the replay's 10 ms per card can be undone when the deal is done.
    const int interval = m_anim->dealInterval();
    parseCardList(m.cards, s, 0);
    s.TableNumber = str(m.table);
    const double unit = wholeUnitOf(m.tableValue);
    s.StatusNumber = str(m.status);
    s.Balance = toField<int32_t>(number(m.balance));
    s.ColokanRank = toField<uint8_t>(number(m.colokan));
    s.MaxStageBet = maxStageBet(m.tableValue, unit);
    s.Credit = credits32(m.creditBefore, unit);
    s.ShowPrevBets = false;
    m_window->showTableWindow();
    m_life->startGame();
    setStageBets(s, {m.bet1, m.bet2, m.bet3, m.bet4}, unit);
    s.TableValue = str(m.tableValue);
    m_life->stopDemo();
    s.TableActive = true;
    s.Stage = 1;
    // Two stages with a bet give 3, the stage a live reveal would have moved on to; four stay at
    // 4.
    const int n = std::min(leadingStagesWithBet(s) + 1, 4);
    s.ColokanBonusShown = 10 * s.totalBet();
    s.AnnounceText = str(m.announcement);
    if (m_window->chatVisible())
        m_window->bringChatToFront();

    // The finished round's result, then the whole deal replayed quickly.
    const std::string tipeText = std::to_string(s.Stage);
    // The result goes in before the deal starts, so the reveal finds it on reaching stage 4.
    // applyResult compares the stage text with s.Stage, hence the "1" in tipeText, and it fills no
    // hidden slots at stage 1, so the cards parsed above stay. A bonus of "0" keeps the bonus
    // notice from starting.
    applyResult(protocol::RoundResult{.hand = m.hand,
                                      .outside = m.outside,
                                      .unused = m.unused,
                                      .jackpot1 = m.jackpot1,
                                      .jackpot2 = m.jackpot2,
                                      .jackpot3 = m.jackpot3,
                                      .jackpot4 = m.jackpot4,
                                      .credit = m.creditAfter,
                                      .balance = m.balance,
                                      .colokanHit = m.colokanHit,
                                      .jackpotWon = m.jackpotWon,
                                      .doublePay = m.doublePay,
                                      .spin = m.spin,
                                      .hidden = m.cards,
                                      .stage = tipeText,
                                      .status = m.status,
                                      .bonus = "0"});
    const bool won = handCodeOf(m.hand) != 0;
    m_anim->setDealInterval(10);
    // Makes the single call below run through all four stages, so the continuation fires once,
    // after the last card.
    s.OpenAllCard = true;
    m_anim->Draw_Card_Real(1, true);
    m_anim->whenDealDone([this, n, won, interval] {
        // The reveal leaves Stage at 4; this puts back the stage that fits the bets.
        s.Stage = static_cast<uint8_t>(n);
        m_conn.stopWatchdog();
        m_screen->RedrawTable();
        m_window->enableTableWindow();
        // The pause timer is already started but has not ticked yet, so the longer pause still
        // takes effect: five ticks, 2 seconds.
        if (!won)
            s.PauseTicks = 4;
        m_anim->setDealInterval(interval);
    });
}

void RoundMessages::StageCards(std::string_view body) {
    const std::optional<protocol::StageCards> m = protocol::decodeStageCards(body);
    if (!m)
        return; // no room for the four jackpot values: not a stage message
    // Numbers from 100 up count as stage 1.
    const int code = m->stage >= 100 ? 1 : m->stage;
    // StageAnswered lets one answer per stage through. Without it a repeated message would find
    // its slots filled and end in the disconnect below. The range test stands before the lookup
    // that needs it.
    if (!s.stageCardsAwaited() || code != s.Stage || s.Stage < 1 || s.Stage > 4 ||
        s.StageAnswered[s.Stage])
        return;
    // Held to the field like the other messages' jackpots: dropping the message would stall
    // the deal.
    for (size_t k = 1; k <= 4; ++k)
        s.JackpotValues[k] = toField<int16_t>(m->jackpots[k]);
    s.StageAnswered[s.Stage] = true;

    if (!m->cards.empty()) {
        const std::string_view cards = m->cards;
        // A card the client already holds must never be dealt again.
        if (s.Stage == 1) {
            // The codes are added as int, so the sum is 0 only when both slots are empty.
            if (s.Cards[0] + s.Cards[2] != 0) {
                m_conn.ForcedDisconnect();
                return;
            }
            const size_t bar = cards.find('|');
            s.Cards[0] = cardCodeOf(cards.substr(0, bar));
            s.Cards[2] = bar == std::string_view::npos ? 0 : cardCodeOf(cards.substr(bar + 1));
        } else if (s.Stage == 2 || s.Stage == 3) {
            // Slots 1 and 3 are skipped because they lie face down until the end; their cards come
            // with the result, as does slot 6.
            const size_t slot = s.Stage == 2 ? 4 : 5;
            if (s.Cards[slot] != 0) {
                m_conn.ForcedDisconnect();
                return;
            }
            s.Cards[slot] = cardCodeOf(cards);
        }
    }
    // The wait for CardsIn and the paused reveal both look at the phase, so this step lets the
    // deal go on even when the message held no cards.
    s.advance(RoundEvent::CardsArrived);
    if (s.Stage == 1 && s.Credit == 0)
        m_anim->Draw_Card(1); // the credit ran out during the stage-1 bet
    m_screen->RedrawTable();
}

// A result that nobody waits for is dropped here. RoundReplay calls applyResult directly and so
// passes this test by.
void RoundMessages::RoundResult(const protocol::Fields& f) {
    if (s.resultAwaited())
        applyResult(protocol::decode<protocol::RoundResult>(f));
}

void RoundMessages::applyResult(const protocol::RoundResult& m) {
    if (s.Stage < 1 || s.Stage > 4 || number(m.stage) != s.Stage || s.StageAnswered[s.Stage])
        return;
    s.StatusNumber = str(m.status);
    s.BonusCreditWon = toField<int32_t>(number(m.bonus));
    s.StageAnswered[s.Stage] = true;
    // The command has its answer, so nothing is left to send again.
    s.LastCommand.clear();
    s.InputLocked = true;
    s.HandCode = handCodeOf(m.hand);

    // The cards still hidden, in the slots the stage leaves open.
    const std::string_view hidden = m.hidden;
    if (!hidden.empty() && hidden[0] != '|') {
        // Indexed by stage: at stage 3 the client already holds slots 0, 2 and 4, so a list of
        // four cards goes to 1, 3, 5 and 6 in that order. A shorter list leaves the remaining
        // slots untouched.
        static const std::array<std::vector<int>, 5> hiddenSlots = {
            std::vector<int>{}, std::vector<int>{}, std::vector<int>{1, 3, 4, 5, 6},
            std::vector<int>{1, 3, 5, 6}, std::vector<int>{1, 3, 6}};
        size_t start = 0;
        for (int slot : hiddenSlots[s.Stage]) {
            const size_t bar = hidden.find('|', start);
            s.Cards[static_cast<size_t>(slot)] = cardCodeOf(hidden.substr(
                start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
            if (bar == std::string_view::npos)
                break;
            start = bar + 1;
        }
    }

    s.DoublePay = false;
    // Set by default, which rules out the automatic parts; hands 1 to 4 clear it below, and the
    // deal tick clears it for a colokan hit on hand 5.
    s.CollectRequested = true;
    // A hand code outside the paytable is no win.
    if (s.HandCode != 0) {
        s.ColokanHit = m.colokanHit.empty() ? '0' : m.colokanHit[0];
        s.PayoutLeft = m_paytable.HandMultipliers[s.HandCode] * s.totalBet();
        const std::string_view outside = m.outside;
        const size_t bar = outside.find('|');
        // "6|7" dims slots 5 and 6, "6" dims slot 5 alone, and an empty field dims none.
        if (bar != std::string_view::npos) {
            s.DimSlots[1] = dimSlotOf(outside.substr(0, bar));
            s.DimSlots[2] = dimSlotOf(outside.substr(bar + 1));
        } else {
            s.DimSlots[1] = outside.empty() ? 7 : dimSlotOf(outside);
            s.DimSlots[2] = 7;
        }
        s.DimSlots[3] = 1;
        setJackpots(s, {m.jackpot1, m.jackpot2, m.jackpot3, m.jackpot4});
        if (s.HandCode >= 1 && s.HandCode <= 4) {
            s.CollectRequested = false;
            // Saved before the won amount takes the row's place, since the payout counts that
            // amount down and resetTransfer then needs the old value.
            s.JackpotBeforeWin = s.JackpotValues[s.HandCode];
            if (m.spin == "0")
                s.JackpotValues[s.HandCode] = toField<int16_t>(number(m.jackpotWon));
            s.DoublePay = m.doublePay == "1";
            s.JackpotRowsLit = s.DoublePay;
            if (s.DoublePay)
                s.PayoutLeft *= 2;
        }
        // The spin target is compared as text, as the server writes it; only a real row counts.
        const uint8_t target = handCodeOf(m.spin);
        if (m.spin > std::string_view("0") && target != 0) {
            s.SpinActive = true;
            s.SpinTargetCode = target;
            m_anim->startSpinRedraw();
        } else {
            s.SpinActive = false;
        }
        // After a win the new figures are held back, so that the payout can count up from the
        // present credit; resetTransfer brings them in. Without a win they apply at once.
        s.BalanceAfterRound = toField<int32_t>(number(m.balance));
        s.CreditAfterRound = credits32(m.credit, CreditUnitOf(s.TableValue));
    } else {
        setJackpots(s, {m.jackpot1, m.jackpot2, m.jackpot3, m.jackpot4});
        s.Balance = toField<int32_t>(number(m.balance));
        s.Credit = credits32(m.credit, CreditUnitOf(s.TableValue));
        s.DimSlots[3] = 0;
        s.WinPending = false;
    }
    s.advance(RoundEvent::ResultArrived);
    // During a spin the periodic redraw is already running, started by startSpinRedraw.
    if (!s.SpinActive)
        m_screen->RedrawTable();
    if (number(m.bonus) != 0)
        m_life->startBonusNotice();
}

void RoundMessages::DoubleCards(const protocol::Fields& f) {
    parseCardList(protocol::decode<protocol::DoubleCards>(f).cards, s, 1);
    LayoutDoubleCards();
}

// Shared by a newly dealt double and a resumed one. Blanks the shown guess and unlocks the input,
// so the cards must be in the state before the call.
void RoundMessages::LayoutDoubleCards() {
    m_window->layoutDoubleCards();
    m_window->showGuess("     ");
    m_screen->RedrawTable();
    m_window->setHandCursor();
    s.InputLocked = false;
    m_window->playerTurn(); // the guess is awaited
}

void RoundMessages::DoubleAnswer(const protocol::Fields& f) {
    const auto m = protocol::decode<protocol::DoubleAnswer>(f);
    const uint8_t hidden = cardCodeOf(m.hidden);
    if (hidden != 0)
        m_window->setCardBox(0, protocol::cellOf(hidden), 0);
    m_window->showGuess(s.DoubleGuess);
    // Stored before the branches because resetTransfer, called on a loss, copies it into Credit.
    s.CreditAfterRound = credits32(m.credit, wholeUnitOf(s.TableValue));
    // No guess means the player took the stake: with the phase Settled, the payout counts
    // DoubleStake instead of the paytable win.
    if (s.DoubleGuess.empty()) {
        s.Double = DoublePhase::Settled;
        s.CollectRequested = true;
        m_anim->TransferMoney();
    } else if (m.outcome != "l") {
        // A stake of 500 becomes 1000. The product is formed as a double, so it cannot overflow an
        // integer before toField converts it.
        s.DoubleStake = toField<int32_t>(2.0 * s.DoubleStake);
        s.Double = DoublePhase::Won;
        m_window->playerTurn();
    } else {
        s.Double = DoublePhase::Settled;
        s.DoubleStake = 0;
        // Gives a pause of four ticks, 1.6 seconds, after a loss.
        s.PauseTicks = 3;
        m_anim->resetTransfer();
    }
    m_screen->RedrawTable();
    m_window->showGuess(s.DoubleGuess);
    m_window->setHandCursor();
    s.InputLocked = false;
}

void RoundMessages::CoinInReply(const protocol::Fields& f) {
    const auto m = protocol::decode<protocol::CoinInReply>(f);
    s.CreditAfterRound = credits32(m.credit, CreditUnitOf(s.TableValue));
    s.BalanceAfterRound = s.Balance = toField<int32_t>(number(m.balance));
    // Credit and the replied flag are set before coinReplyArrived, which expects a reply that has
    // been applied.
    s.Credit = s.CreditAfterRound;
    s.CoinInReplied = true;
    m_commands.coinReplyArrived();
}

void RoundMessages::CoinOutReply(const protocol::Fields& f) {
    const auto m = protocol::decode<protocol::CoinOutReply>(f);
    s.Balance = toField<int32_t>(number(m.balance));
    // No unit is applied: "50" here is 50 credits, while the coin-in reply would need 5000 at a
    // unit of 100.
    s.Credit = toField<int32_t>(number(m.credit)); // credits, not money
    m_screen->DrawStatusAndCredit();
    m_screen->RedrawTable();
    s.CoinOutReplied = true;
    m_commands.coinReplyArrived();
}

} // namespace mv::game
