/*
 * Turns key presses and mouse clicks at the table into changes of the shared TableState, redraws
 * and requests to the server. Input first passes common guards, then the phase of the round
 * decides what it means: a double-up choice, a payout skipped, coins, a bet, a rank or a deal.
 * Sending a coin or double-up request, or dealing, sets InputLocked, which holds back further
 * play; finishCoinWait lifts it after a coin move. Two 500 ms timers watch for answers, one ending
 * a coin wait and the other repeating the last command until it gives up and disconnects.
 */
#include "client/game/player_commands.h"

#include "client/game/credit.h"
#include "client/game/figures.h"
#include "client/platform/virtual_keys.h"
#include "protocol/game_facts.h"
#include "protocol/requests.h"

#include <algorithm>
#include <initializer_list>

namespace mv::game {

namespace {
namespace vk = platform::vk;

bool isOneOf(int key, std::initializer_list<int> keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The key map, in Windows virtual-key codes.
bool isCoinIn(int k) {
    return isOneOf(k, {vk::Add, vk::OemPlus});
}
bool isCoinOut(int k) {
    return isOneOf(k, {vk::Subtract, vk::OemMinus});
}
bool isBetReceh(int k) {
    return isOneOf(k, {'B', vk::Numpad1, '1'});
}
bool isBet50(int k) {
    return isOneOf(k, {vk::Insert, vk::Numpad0, '0', 'N'});
}
bool isRankUp(int k) {
    return isOneOf(k, {vk::Multiply, 'V', vk::Up});
}
bool isRankDown(int k) {
    return isOneOf(k, {vk::Divide, 'X', vk::Down});
}
bool isDeal(int k) {
    return isOneOf(k, {vk::Space, vk::OemPeriod, vk::Decimal, vk::Delete});
}
bool isCollect(int k) {
    return isOneOf(k, {vk::Return, 'Z', vk::Space, 'M'});
}
// Big and small share their keys with rank up and down, and Space both collects and deals. keyDown
// keeps them apart by testing the phase first.
bool isBig(int k) {
    return isOneOf(k, {vk::Multiply, 'V'});
}
bool isSmall(int k) {
    return isOneOf(k, {vk::Divide, 'X'});
}

using protocol::kCoinInCredits;
using protocol::kCreditLimit;
using protocol::kDoubleBigStakeLimit;
using protocol::kDoubleStakeLimit;
constexpr int kReplyTicksLimit = 6; // the seventh tick, about 3.5 s
constexpr int kAckTicksLimit = 9;   // the eleventh tick, about 5.5 s
constexpr int kResendFrom = 3;      // re-send from the fifth tick on
} // namespace

PlayerCommands::PlayerCommands(TableState& state, net::CommandSender& connection,
                               const std::string& userName, QObject* parent)
    : QObject(parent), s(state), m_conn(connection), m_userName(userName),
      m_dealResend(500, [this] { onDealResendTick(); }),
      m_coinReplyWait(500, [this] { onCoinReplyWaitTick(); }) {}

// Has to run before the first key, click or coin reply, because the handlers use these pointers
// without testing them. The objects stay the caller's and must outlive their use here.
void PlayerCommands::setParts(RoundAnimation* animation, TableLifecycle* life,
                              TableWindowOps* window, TableScreen* screen, TableInput* input) {
    m_anim = animation;
    m_life = life;
    m_window = window;
    m_screen = screen;
    m_input = input;
}

// A win waits for the player's choice only while no money is being transferred and no spin runs;
// until then the same win counts as still being paid out.
bool PlayerCommands::decisionPhase() const {
    return s.WinPending && !m_anim->transferRunning() && !s.SpinActive;
}

bool PlayerCommands::bettingOpen() const {
    return s.TableActive && !s.OpenAllCard;
}

// Needed for all play: the player sits at the table, no earlier action holds the lock, no pause
// runs and the connection's heartbeat is alive.
bool PlayerCommands::guardsPass() {
    return s.AtTable && !s.InputLocked && !m_anim->pauseRunning() && m_conn.heartbeatRunning();
}

void PlayerCommands::keyDown(int key) {
    if (m_input->chatVisible())
        m_input->disableTable();
    if (!m_input->tableEnabled())
        return;
    // F4 and F7 are handled ahead of guardsPass, so they work even while input is locked or the
    // heartbeat has stopped.
    if (key == vk::F4) {
        m_conn.endProgram(); // at once; nothing is sent and the credit stays at the table
        return;
    }
    if (key == vk::F7) {
        m_input->toggleTickerStrip();
        return;
    }
    if (!guardsPass())
        return;

    if (decisionPhase()) {
        if (s.Double == DoublePhase::Staked)
            guessKey(key);
        else
            decisionKey(key);
        return;
    }
    // A payout in progress swallows every key, so no coin, bet or deal can start before the win is
    // dealt with.
    if (s.WinPending) {
        if (isCollect(key) && s.Payout == PayoutPart::Paytable)
            skipPayout();
        return;
    }
    if (isCoinIn(key)) {
        CoinIn();
    } else if (isCoinOut(key)) {
        // Noted now because the callback may run only when the reply comes, by which time the
        // table state can have changed.
        const bool readyWithoutRound = s.TableActive && !s.roundStarted();
        CoinOut([this, readyWithoutRound](bool empty) {
            if (readyWithoutRound && empty)
                m_life->enableDemo();
        });
    }
    if (!bettingOpen())
        return;
    if ((isBetReceh(key) || isBet50(key)) && s.Stage < 5) {
        // Both bet keys may ask for more than fits; AddBet cuts the amount to the credit, the
        // table's limit and the room left in the stage.
        betAndDeal(isBetReceh(key) ? s.MaxStageBet : 50, false);
    } else if ((isRankUp(key) || isRankDown(key)) && !s.roundStarted()) {
        changeRank(isRankUp(key) ? 1 : -1);
    } else if (isDeal(key) && s.roundStarted()) {
        dealOrOpenAll(false);
    }
}

void PlayerCommands::click(ClickTarget target, Button button) {
    if (m_input->chatVisible())
        m_input->disableTable();
    if (!m_input->tableEnabled() || !guardsPass())
        return;
    const bool left = button == Button::Left;

    switch (target) {
    case ClickTarget::BetZone:
        if (s.WinPending || s.doubleRunning())
            return;
        // Left puts coins in and right takes them out. Unlike the key, a click leaves the demo
        // alone when the credit comes back empty, hence the callback that does nothing.
        if (left)
            CoinIn();
        else
            CoinOut([](bool) {});
        return;
    case ClickTarget::RankZone:
        if (!s.WinPending && bettingOpen() && !s.roundStarted())
            changeRank(left ? 1 : -1);
        return;
    case ClickTarget::Star: m_input->openBonusWindow(); return;
    case ClickTarget::Window:
        return; // only the card row, the zones, the logo and the star take clicks
    case ClickTarget::CardBox:
    case ClickTarget::Logo: {
        if (s.doubleRunning())
            return; // the double-up is played with the keys only
        const bool logo = target == ClickTarget::Logo;
        // The left button takes the first step that applies: collect a win, skip its payout, or
        // bet. The right button only deals or opens the cards of a round already started.
        if (left) {
            if (decisionPhase())
                collect();
            else if (s.WinPending)
                skipPayout();
            else if (bettingOpen() && s.Stage < 5)
                betAndDeal(s.MaxStageBet, logo);
        } else if (!s.WinPending && bettingOpen() && s.roundStarted()) {
            dealOrOpenAll(logo);
        }
        return;
    }
    }
}

void PlayerCommands::skipPayout() {
    // Only the paytable part of a payout can be cut short; during another part the request is
    // ignored.
    if (s.Payout != PayoutPart::Paytable)
        return;
    s.PayoutLeft = 0;
    m_anim->resetTransfer();
}

void PlayerCommands::collect() {
    if (s.Double == DoublePhase::Won)
        s.Double = DoublePhase::Settled;
    s.CollectRequested = true;
    m_anim->TransferMoney();
}

void PlayerCommands::changeRank(int delta) {
    // Worked out as an int so that a step below 1 is seen before the value is narrowed to eight
    // bits. Ranks wrap round: 13 up gives 1, and 1 down gives 13.
    int r = s.ColokanRank + delta;
    if (r > 13)
        r = 1;
    if (r < 1)
        r = 13;
    s.ColokanRank = static_cast<uint8_t>(r);
    m_screen->RedrawTable();
}

// A bet, then the deal when the stage is complete. From the logo a stage-1 bet is also dealt
// once the credit is gone.
void PlayerCommands::betAndDeal(int amount, bool logo) {
    AddBet(amount, false);
    const int t = s.Stage;
    if (t < 1 || t > 4)
        return;
    // Stage 1 is complete only at the table's full bet, later stages once they match the stage
    // before. With a limit of 20 and a credit of 12, a first bet of 12 is not dealt from the keys
    // or the card box, but is from the logo, since the credit is then 0.
    const bool complete = (t == 1 && s.StageBet[1] == s.MaxStageBet) ||
                          (t == 1 && logo && s.Credit == 0 && s.StageBet[1] > 0) ||
                          (t > 1 && s.StageBet[t] >= s.StageBet[t - 1]);
    if (complete) {
        m_anim->Draw_Card(t);
        s.InputLocked = true;
    }
}

void PlayerCommands::dealOrOpenAll(bool logo) {
    const int t = s.Stage;
    if (t < 1 || t > 4)
        return;
    const double value = number(s.TableValue);
    // A first bet below the table's minimum is not dealt while credit remains to raise it. At
    // table 20 a bet of 12 with 8 credits left is refused; with no credit left it goes through.
    const bool shortBet =
        (s.TableValue == "20" && s.StageBet[1] < 20) || (value >= 50 && s.StageBet[1] < 50);
    if ((t == 1 || logo) && s.Credit != 0 && shortBet)
        return;
    // A stage with a bet is dealt as it stands; a stage without one means the player stops
    // betting, so all the cards are opened.
    if (s.StageBet[t] != 0) {
        AddBet(s.StageBet[t], true);
    } else {
        s.OpenAllCard = true;
        s.JackpotRowsLit = true;
    }
    m_anim->Draw_Card(t);
    s.InputLocked = true;
}

// With force set no money moves: the bet already placed stands and only the round request below
// may go out. Otherwise the credit falls by exactly what the stage bet gains.
void PlayerCommands::AddBet(int amount, bool force) {
    s.ShowPrevBets = false;
    const int t = s.Stage;
    if (t < 1 || t > 4)
        return;
    if (!force) {
        if (s.Credit == 0)
            return;
        int b = std::min({amount, static_cast<int>(std::min<int32_t>(s.Credit, 255)),
                          static_cast<int>(s.MaxStageBet)});
        // Stage 1 fills up to the table's limit, a later stage up to the bet of the stage before
        // it. With stage 1 at 50, stage 2 at 30 and a credit of 15, asking for 50 adds 15 and
        // leaves stage 2 at 45.
        if (t == 1)
            b = std::min(b, s.MaxStageBet - s.StageBet[1]);
        else
            b = std::min(b, s.StageBet[t - 1] - s.StageBet[t]);
        b = std::max(b, 0);
        s.Credit -= b;
        s.StageBet[t] = static_cast<uint8_t>(s.StageBet[t] + b);
        s.advance(RoundEvent::Bet);
    }
    // The round is asked for once its bet is settled: forced by a deal, full, or short with no
    // credit left to raise it. A partial bet with credit remaining waits for more.
    if (s.Round == RoundPhase::Betting && (force || s.StageBet[t] == s.MaxStageBet ||
                                           (s.StageBet[t] < s.MaxStageBet && s.Credit == 0))) {
        s.advance(RoundEvent::RoundAsked);
        // The count restarts so the new request gets its full wait, and the text is kept in
        // LastCommand for onDealResendTick to repeat.
        s.AckTicks = 0;
        s.Cards = {};
        s.LastCommand = protocol::encode(
            protocol::StartRoundRequest{.colokanRank = protocol::number(s.ColokanRank)});
        m_conn.SendToServer(s.LastCommand);
    }
    if (s.Round == RoundPhase::CardsIn && s.Credit == 0)
        m_anim->Draw_Card(t); // the credit ran out in the middle of the round
    s.ColokanBonusShown = 10 * s.totalBet();
    m_screen->RedrawTable();
}

void PlayerCommands::CoinIn() {
    const int16_t u = wholeUnitOf(s.TableValue);
    // The credit must have room for a whole coin-in below the limit. Where a credit costs more
    // than 1, the balance must also cover the whole coin-in; at unit 1 any positive balance will
    // do.
    if (s.InputLocked || s.Balance <= 0 || s.Credit > kCreditLimit - kCoinInCredits ||
        (s.Balance < kCoinInCredits * u && u > 1))
        return;
    m_coinReplyWait.start();
    s.InputLocked = true;
    m_coinWait = CoinWait::In;
    // The reply flag and the tick count are cleared before sending, so that neither an old reply
    // nor an old wait can end this one.
    s.CoinInReplied = false;
    s.ReplyTimedOut = false;
    s.ReplyTicks = 0;
    m_conn.SendToServer(protocol::encode(protocol::CoinInRequest{}));
}

// The callback must be callable and is told whether the credit is now empty. It runs at once with
// true when there is no credit, or with false when a round has started; otherwise it is kept until
// the reply or the timeout.
void PlayerCommands::CoinOut(std::function<void(bool)> then) {
    if (s.Credit <= 0) {
        then(true);
        return;
    }
    if (s.roundStarted()) {
        then(false);
        return;
    }
    s.InputLocked = true;
    m_coinReplyWait.start();
    m_coinWait = CoinWait::Out;
    m_afterCoinOut = std::move(then);
    s.CoinOutReplied = false;
    s.ReplyTimedOut = false;
    s.ReplyTicks = 0;
    m_conn.SendToServer(
        protocol::encode(protocol::CoinOutRequest{.maxStageBet = protocol::number(s.MaxStageBet)}));
}

void PlayerCommands::coinReplyArrived() {
    // A reply counts only for the kind of move being waited for. One that comes after the timeout
    // finds no wait and changes nothing here.
    if ((m_coinWait == CoinWait::In && s.CoinInReplied) ||
        (m_coinWait == CoinWait::Out && s.CoinOutReplied))
        finishCoinWait();
}

void PlayerCommands::onCoinReplyWaitTick() {
    if (s.ReplyTicks == kReplyTicksLimit) {
        s.ReplyTimedOut = true;
        s.ReplyTicks = 0;
        if (m_coinWait != CoinWait::None)
            finishCoinWait();
        return;
    }
    ++s.ReplyTicks;
}

// The rest of a coin move, once its reply is in or the wait has run out.
void PlayerCommands::halt() {
    // Drops a waiting callback without calling it and leaves InputLocked as it stands.
    m_dealResend.stop();
    m_coinReplyWait.stop();
    m_coinWait = CoinWait::None;
    m_afterCoinOut = nullptr;
}

void PlayerCommands::finishCoinWait() {
    const CoinWait wait = m_coinWait;
    m_coinWait = CoinWait::None;
    m_coinReplyWait.stop();
    m_window->setHandCursor();
    s.InputLocked = false;
    if (wait == CoinWait::In) {
        // The demo ends when a reply in time finds the table not yet active, or when there is
        // credit and no first bet. After a timeout only the second case can apply.
        if ((!s.TableActive && !s.ReplyTimedOut) || (s.Credit > 0 && s.StageBet[1] == 0))
            m_life->disableDemo();
        m_screen->RedrawTable();
        m_screen->DrawStatusAndCredit();
        m_screen->DrawStageBets();
    } else {
        // The callback is taken out of the member before it is called, so that it can start
        // another CoinOut without its new callback being wiped.
        std::function<void(bool)> then = std::move(m_afterCoinOut);
        m_afterCoinOut = nullptr;
        if (then)
            then(s.Credit == 0);
    }
}

void PlayerCommands::startCommandWatchdog() {
    s.AckTicks = 0;
    m_dealResend.start();
}

void PlayerCommands::onDealResendTick() {
    // Ticks five to ten repeat the command unless the result is in, at most six times; the
    // eleventh stops the timer and drops the connection.
    if (s.AckTicks > kAckTicksLimit) {
        m_dealResend.stop();
        m_conn.ForcedDisconnect();
        return;
    }
    if (s.AckTicks > kResendFrom && s.Round != RoundPhase::ResultIn && !s.LastCommand.empty())
        m_conn.SendToServer(s.LastCommand);
    ++s.AckTicks;
}

// While a stake is down, only Return and Z send x; the other collect keys, Space and M, do
// nothing.
void PlayerCommands::guessKey(int key) {
    if (key == vk::Return || key == 'Z')
        sendGuess("x", "");
    else if (isBig(key))
        sendGuess("b", "BIG");
    else if (isSmall(key))
        sendGuess("s", "SMALL");
}

void PlayerCommands::sendGuess(std::string_view guess, const char* shown) {
    s.InputLocked = true;
    m_conn.SendToServer(protocol::encode(
        protocol::DoubleGuessRequest{.user = m_userName, .table = s.TableNumber, .guess = guess}));
    s.DoubleGuess = shown;
}

void PlayerCommands::sendDouble(std::string_view variant) {
    s.InputLocked = true;
    m_conn.SendToServer(protocol::encode(protocol::DoubleStartRequest{
        .user = m_userName, .table = s.TableNumber, .variant = variant}));
}

void PlayerCommands::decisionKey(int key) {
    if (isCollect(key)) {
        collect();
    } else if (key == 'C') {
        // Both amounts are tested because the first double stakes PayoutLeft and each later one
        // stakes DoubleStake.
        if (s.PayoutLeft > kDoubleStakeLimit || s.DoubleStake > kDoubleStakeLimit)
            return;
        sendDouble("d");
        if (!s.doubleRunning())
            s.DoubleStake = s.PayoutLeft;
        s.DoubleBanked = 0;
        s.Double = DoublePhase::Staked;
    } else if (isBig(key)) {
        if (s.PayoutLeft > kDoubleBigStakeLimit || s.DoubleStake > kDoubleBigStakeLimit)
            return;
        if (!s.doubleRunning())
            s.DoubleStake = s.PayoutLeft;
        // The player adds as much again from the credit, so the credit must cover the stake. With
        // 40 staked and a credit of 100, the credit drops to 60 and the stake becomes 80.
        if (s.Credit < s.DoubleStake)
            return;
        sendDouble("b");
        s.Credit -= s.DoubleStake;
        s.DoubleStake *= 2;
        s.DoubleBanked = 0;
        s.Double = DoublePhase::Staked;
    } else if (isSmall(key)) {
        if (s.PayoutLeft > kDoubleStakeLimit || s.DoubleStake > kDoubleStakeLimit)
            return;
        sendDouble("s");
        // An odd amount leaves the larger half in the credit.
        const int32_t whole = s.doubleRunning() ? s.DoubleStake : s.PayoutLeft;
        // A stake of 25 leaves 12 at risk and puts 13 in the credit.
        s.DoubleStake = whole / 2;
        s.DoubleBanked = whole - s.DoubleStake;
        s.Double = DoublePhase::Staked;
        s.Credit += s.DoubleBanked;
    }
}

} // namespace mv::game
