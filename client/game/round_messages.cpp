#include "client/game/round_messages.h"

#include "client/game/credit.h"
#include "client/game/figures.h"
#include "protocol/cards.h"

#include <string>
#include <vector>

namespace mv::game {

namespace {

std::string str(std::string_view v) {
    return std::string(v);
}

uint8_t credits8(std::string_view money, double unit) {
    return toField<uint8_t>(number(money) / unit);
}
int32_t credits32(std::string_view money, double unit) {
    return toField<int32_t>(number(money) / unit);
}

// The largest stage bet at a table of the given value: value / unit, at most 50.
int16_t maxStageBet(std::string_view value, double unit) {
    const int16_t m = toField<int16_t>(number(value) / unit);
    return m > 50 ? 50 : (m < 0 ? 0 : m);
}

void setJackpots(TableState& s, const protocol::Fields& f, int firstField) {
    for (int k = 1; k <= 4; ++k)
        s.JackpotValues[static_cast<size_t>(k)] = toField<int16_t>(number(f[firstField + k - 1]));
}

void setStageBets(TableState& s, const protocol::Fields& f, int firstField, double unit) {
    for (int i = 1; i <= 4; ++i)
        s.StageBet[static_cast<size_t>(i)] = credits8(f[firstField + i - 1], unit);
}

int leadingStagesWithBet(const TableState& s) {
    int n = 0;
    while (n < 4 && s.StageBet[static_cast<size_t>(n + 1)] != 0)
        ++n;
    return n;
}

// A slot (0..6) from a 1-based position; anything else is no slot (7).
uint8_t dimSlotOf(std::string_view field) {
    const double v = std::nearbyint(number(field)) - 1;
    return (v >= 0 && v <= 6) ? static_cast<uint8_t>(v) : 7;
}

} // namespace

RoundMessages::RoundMessages(TableState& state, Paytable& paytable, net::frmTemp& connection,
                             PlayerCommands& commands)
    : s(state), m_paytable(paytable), m_conn(connection), m_commands(commands) {}

void RoundMessages::setParts(RoundAnimation* animation, TableLifecycle* life,
                             TableWindowOps* window, TableScreen* screen) {
    m_anim = animation;
    m_life = life;
    m_window = window;
    m_screen = screen;
}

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
    if (stage > 4 || s.StageBet[static_cast<size_t>(stage)] == 0) {
        done();
        return;
    }
    m_anim->Draw_Card_Real(stage, true);
    m_anim->whenDealDone([this, stage, done] { dealStages(stage + 1, done); });
}

void RoundMessages::RoundJoin(const protocol::Fields& f) {
    s.StatusNumber = str(f[16]);
    s.ResumeRound = true;
    m_window->reloadSettings();
    parseCardList(f[2], s, 0);
    s.TableNumber = str(f[1]);
    const double unit = wholeUnitOf(f[14]);
    s.Balance = toField<int32_t>(number(f[9]));
    s.ColokanRank = toField<uint8_t>(number(f[7]));
    s.MaxStageBet = maxStageBet(f[14], unit);
    s.Credit = credits32(f[8], unit);
    m_window->showTableWindow();
    m_life->startGame();
    setStageBets(s, f, 3, unit);
    setJackpots(s, f, 10);
    s.AwaitingCards = false;
    s.TableValue = str(f[14]);
    s.tipe = 1;
    m_life->stopDemo();
    s.TableActive = true;
    const std::string announce = str(f[15]);
    dealStages(1, [this, announce] {
        s.NewRoundAllowed = false;
        s.RoundStarted = true;
        s.StageCardsReady = true;
        s.AnnounceText = announce;
        if (m_window->chatVisible())
            m_window->bringChatToFront();
        m_conn.stopWatchdog();
        m_screen->RedrawTable();
        m_window->enableTableWindow();
    });
}

void RoundMessages::RoundResumeDouble(const protocol::Fields& f) {
    m_window->reloadSettings();
    parseCardList(f[2], s, 1);
    s.StatusNumber = str(f[18]);
    s.ResumeRound = true;
    const double unit = wholeUnitOf(f[14]);
    s.HandCode = handCodeOf(f[16]);
    s.TableNumber = str(f[1]);
    s.Credit = credits32(f[8], unit);
    s.Balance = s.BalanceAfterRound = toField<int32_t>(number(f[9]));
    s.CreditAfterRound = s.Credit;
    s.ColokanRank = toField<uint8_t>(number(f[7]));
    m_window->showTableWindow();
    m_life->startGame();
    setStageBets(s, f, 3, unit);
    s.tipe = static_cast<uint8_t>(leadingStagesWithBet(s));
    s.PrevTipe = s.tipe;
    setJackpots(s, f, 10);
    s.AwaitingCards = false;
    s.TableValue = str(f[14]);
    s.MaxStageBet = maxStageBet(f[14], unit);
    s.DoubleStake = credits32(f[15], unit);
    m_life->stopDemo();
    m_window->setLogoVisible(false);
    m_anim->startBlink();
    s.TableActive = true;
    s.DoubleActive = true;
    s.DoubleWon = false;
    s.WinPending = true;
    LayoutDoubleCards();
    s.NewRoundAllowed = true;
    s.RoundStarted = true;
    s.StageCardsReady = false;
    const std::string_view announce = f[17];
    s.AnnounceText = str(announce.substr(0, announce.find("}%")));
    if (m_window->chatVisible())
        m_window->bringChatToFront();
    m_conn.stopWatchdog();
    m_window->enableTableWindow();
}

void RoundMessages::RoundReplay(const protocol::Fields& f) {
    s.ResumeRound = true;
    m_window->reloadSettings();
    const int interval = m_anim->dealInterval();
    parseCardList(f[2], s, 0);
    s.TableNumber = str(f[1]);
    const double unit = wholeUnitOf(f[14]);
    s.StatusNumber = str(f[24]);
    s.Balance = toField<int32_t>(number(f[9]));
    s.ColokanRank = toField<uint8_t>(number(f[7]));
    s.MaxStageBet = maxStageBet(f[14], unit);
    s.Credit = credits32(f[22], unit);
    s.ShowPrevBets = false;
    m_window->showTableWindow();
    m_life->startGame();
    setStageBets(s, f, 3, unit);
    s.AwaitingCards = false;
    s.TableValue = str(f[14]);
    m_life->stopDemo();
    s.TableActive = true;
    s.tipe = 1;
    const int n = std::min(leadingStagesWithBet(s) + 1, 4);
    s.ColokanBonusShown = 10 * s.totalBet();
    s.NewRoundAllowed = false;
    s.RoundStarted = false;
    s.StageCardsReady = false;
    s.AnnounceText = str(f[23]);
    if (m_window->chatVisible())
        m_window->bringChatToFront();

    // The finished round's result, then the whole deal replayed quickly.
    const std::string tipeText = std::to_string(s.tipe);
    RoundResult(protocol::Fields::of({f[15], f[16], f[17], f[10], f[11], f[12], f[13], f[8], f[9],
                                      f[18], f[19], f[20], f[21], f[2], tipeText, f[24], "0"}));
    const bool won = handCodeOf(f[15]) != 0;
    m_anim->setDealInterval(10);
    s.OpenAllCard = true;
    m_anim->Draw_Card_Real(1, true);
    m_anim->whenDealDone([this, n, won, interval] {
        s.tipe = static_cast<uint8_t>(n);
        m_conn.stopWatchdog();
        m_screen->RedrawTable();
        m_window->enableTableWindow();
        if (!won)
            s.PauseTicks = 4;
        s.RoundStarted = true;
        m_anim->setDealInterval(interval);
    });
}

void RoundMessages::StageCards(std::string_view body) {
    if (body.empty())
        return;
    int code = static_cast<unsigned char>(body.back());
    if (code >= 100)
        code = 1;
    body.remove_suffix(1);
    if (code != s.tipe || s.tipe < 1 || s.tipe > 4 || s.StageAnswered[s.tipe])
        return;
    if (body.size() < 8)
        return; // no room for the four jackpot values: not a stage message
    for (int k = 1; k <= 4; ++k) {
        const auto hi = static_cast<unsigned char>(body[static_cast<size_t>(2 * k - 2)]);
        const auto lo = static_cast<unsigned char>(body[static_cast<size_t>(2 * k - 1)]);
        // Held to the field like the other messages' jackpots: dropping the message would
        // stall the deal.
        s.JackpotValues[static_cast<size_t>(k)] = toField<int16_t>(hi * 256 + lo);
    }
    s.StageAnswered[s.tipe] = true;

    if (body.size() > 8) {
        const std::string_view cards = body.substr(8);
        // A card the client already holds must never be dealt again.
        if (s.tipe == 1) {
            if (s.Cards[0] + s.Cards[2] != 0) {
                m_conn.ForcedDisconnect();
                return;
            }
            const size_t bar = cards.find('|');
            s.Cards[0] = cardCodeOf(cards.substr(0, bar));
            s.Cards[2] = bar == std::string_view::npos ? 0 : cardCodeOf(cards.substr(bar + 1));
        } else if (s.tipe == 2 || s.tipe == 3) {
            const size_t slot = s.tipe == 2 ? 4 : 5;
            if (s.Cards[slot] != 0) {
                m_conn.ForcedDisconnect();
                return;
            }
            s.Cards[slot] = cardCodeOf(cards);
        }
    }
    s.StageCardsReady = true;
    s.AwaitingCards = false;
    if (s.tipe == 1 && s.Credit == 0)
        m_anim->Draw_Card(1); // the credit ran out during the stage-1 bet
    m_screen->RedrawTable();
}

void RoundMessages::RoundResult(const protocol::Fields& f) {
    if (s.tipe < 1 || s.tipe > 4 || number(f[15]) != s.tipe || s.StageAnswered[s.tipe])
        return;
    s.StatusNumber = str(f[16]);
    s.BonusCreditWon = toField<int32_t>(number(f[17]));
    s.StageAnswered[s.tipe] = true;
    s.LastCommand.clear();
    s.ResultReceived = true;
    s.InputLocked = true;
    s.HandCode = handCodeOf(f[1]);

    // The cards still hidden, in the slots the stage leaves open.
    const std::string_view hidden = f[14];
    if (!hidden.empty() && hidden[0] != '|') {
        static const std::array<std::vector<int>, 5> hiddenSlots = {
            std::vector<int>{}, std::vector<int>{}, std::vector<int>{1, 3, 4, 5, 6},
            std::vector<int>{1, 3, 5, 6}, std::vector<int>{1, 3, 6}};
        size_t start = 0;
        for (int slot : hiddenSlots[s.tipe]) {
            const size_t bar = hidden.find('|', start);
            s.Cards[static_cast<size_t>(slot)] = cardCodeOf(hidden.substr(
                start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
            if (bar == std::string_view::npos)
                break;
            start = bar + 1;
        }
    }

    s.DoublePay = false;
    s.CollectRequested = true;
    // A hand code outside the paytable is no win.
    if (s.HandCode != 0) {
        s.ColokanHit = f[10].empty() ? '0' : f[10][0];
        s.PayoutLeft = m_paytable.HandMultipliers[s.HandCode] * s.totalBet();
        const std::string_view outside = f[2];
        const size_t bar = outside.find('|');
        if (bar != std::string_view::npos) {
            s.DimSlots[1] = dimSlotOf(outside.substr(0, bar));
            s.DimSlots[2] = dimSlotOf(outside.substr(bar + 1));
        } else {
            s.DimSlots[1] = outside.empty() ? 7 : dimSlotOf(outside);
            s.DimSlots[2] = 7;
        }
        s.DimSlots[3] = 1;
        setJackpots(s, f, 4);
        if (s.HandCode >= 1 && s.HandCode <= 4) {
            s.CollectRequested = false;
            s.JackpotBeforeWin = s.JackpotValues[s.HandCode];
            if (f[13] == "0")
                s.JackpotValues[s.HandCode] = toField<int16_t>(number(f[11]));
            s.DoublePay = f[12] == "1";
            s.JackpotRowsLit = s.DoublePay;
            if (s.DoublePay)
                s.PayoutLeft *= 2;
        }
        // The spin target is compared as text, as the server writes it; only a real row counts.
        const uint8_t target = handCodeOf(f[13]);
        if (f[13] > std::string_view("0") && target != 0) {
            s.SpinActive = true;
            s.SpinTargetCode = target;
            m_anim->startSpinRedraw();
        } else {
            s.SpinActive = false;
        }
        s.BalanceAfterRound = toField<int32_t>(number(f[9]));
        s.CreditAfterRound = credits32(f[8], CreditUnitOf(s.TableValue));
    } else {
        setJackpots(s, f, 4);
        s.Balance = toField<int32_t>(number(f[9]));
        s.Credit = credits32(f[8], CreditUnitOf(s.TableValue));
        s.DimSlots[3] = 0;
        s.WinPending = false;
    }
    s.ResultState = 1;
    s.NewRoundAllowed = true;
    s.StageCardsReady = true;
    s.AwaitingCards = false;
    if (!s.SpinActive)
        m_screen->RedrawTable();
    if (number(f[17]) != 0)
        m_life->startBonusNotice();
}

void RoundMessages::DoubleCards(const protocol::Fields& f) {
    parseCardList(f[1], s, 1);
    LayoutDoubleCards();
}

void RoundMessages::LayoutDoubleCards() {
    m_window->layoutDoubleCards();
    m_window->showGuess("     ");
    m_screen->RedrawTable();
    m_window->setHandCursor();
    s.InputLocked = false;
    m_window->playerTurn(); // the guess is awaited
}

void RoundMessages::DoubleAnswer(const protocol::Fields& f) {
    const uint8_t hidden = cardCodeOf(f[2]);
    if (hidden != 0)
        m_window->setCardBox(0, protocol::cellOf(hidden), 0);
    m_window->showGuess(s.DoubleGuess);
    s.CreditAfterRound = credits32(f[3], wholeUnitOf(s.TableValue));
    if (s.DoubleGuess.empty()) {
        s.DoubleActive = false;
        s.DoubleSettled = true;
        s.CollectRequested = true;
        m_anim->TransferMoney();
    } else if (f[1] != "l") {
        s.DoubleStake = toField<int32_t>(2.0 * s.DoubleStake);
        s.DoubleWon = true;
        m_window->playerTurn();
    } else {
        s.DoubleActive = false;
        s.DoubleWon = false;
        s.DoubleSettled = true;
        s.DoubleStake = 0;
        s.PauseTicks = 3;
        m_anim->resetTransfer();
    }
    m_screen->RedrawTable();
    m_window->showGuess(s.DoubleGuess);
    m_window->setHandCursor();
    s.InputLocked = false;
}

void RoundMessages::CoinInReply(const protocol::Fields& f) {
    s.CreditAfterRound = credits32(f[1], CreditUnitOf(s.TableValue));
    s.BalanceAfterRound = s.Balance = toField<int32_t>(number(f[2]));
    s.Credit = s.CreditAfterRound;
    s.CoinInReplied = true;
    m_commands.coinReplyArrived();
}

void RoundMessages::CoinOutReply(const protocol::Fields& f) {
    s.Balance = toField<int32_t>(number(f[1]));
    s.Credit = toField<int32_t>(number(f[2]));
    m_screen->DrawStatusAndCredit();
    m_screen->RedrawTable();
    s.CoinOutReplied = true;
    m_commands.coinReplyArrived();
}

} // namespace mv::game
