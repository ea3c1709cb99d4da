// A round: the stage bets with their cards, and the result.
#include "protocol/replies.h"
#include "server/handler_support.h"
#include "server/handlers.h"
#include "server/round_play.h"
#include "server/win_ticker.h"

namespace mv::server::handlers {

namespace {

// The hidden slots a result fills, by the stage it answers.
std::vector<int> hiddenSlots(int stage) {
    switch (stage) {
    case 2: return {1, 3, 4, 5, 6};
    case 3: return {1, 3, 5, 6};
    case 4: return {1, 3, 6};
    default: return {};
    }
}

// The stage a deal or open-all names when it is the next one of a round being bet; 0 when not.
int nextStage(const Round& r, Text named) {
    const int stage = wholeField(named, 0);
    const bool next =
        r.phase == Round::Phase::Betting && stage == r.stage + 1 && stage >= 2 && stage <= 4;
    return next ? stage : 0; // otherwise a repeat, or out of turn
}

std::string stageMessage(const Round& r, const TableRow& t, int stage) {
    std::string cards;
    if (stage == 1)
        cards = protocol::number(r.cards[0]) + "|" + protocol::number(r.cards[2]);
    else if (stage == 2)
        cards = protocol::number(r.cards[4]);
    else if (stage == 3)
        cards = protocol::number(r.cards[5]);
    protocol::StageCards m{.cards = cards, .stage = stage};
    for (size_t k = 1; k <= 4; ++k)
        m.jackpots[k] = static_cast<uint16_t>(t.jackpot[k]);
    return protocol::encodeStageCards(m);
}

std::string resultMessage(const Round& r, const Account& a, const TableRow& t) {
    std::string hidden;
    for (int slot : hiddenSlots(r.answeredStage))
        hidden +=
            (hidden.empty() ? "" : "|") + protocol::number(r.cards[static_cast<size_t>(slot)]);
    return protocol::encode(protocol::RoundResult{
        .hand = protocol::number(r.row),
        .outside = protocol::number(r.outside[0] + 1) + "|" + protocol::number(r.outside[1] + 1),
        .unused = "0",
        .jackpot1 = protocol::number(r.jackpotsAfter[1]),
        .jackpot2 = protocol::number(r.jackpotsAfter[2]),
        .jackpot3 = protocol::number(r.jackpotsAfter[3]),
        .jackpot4 = protocol::number(r.jackpotsAfter[4]),
        .credit = protocol::number(a.credit * t.unit),
        .balance = protocol::number(a.balance),
        .colokanHit = r.colokanHit ? "1" : "0",
        .jackpotWon = protocol::number(r.jackpotWon),
        .doublePay = r.doublePay ? "1" : "0",
        .spin = protocol::number(r.spinTarget),
        .hidden = hidden,
        .stage = protocol::number(r.answeredStage),
        .status = twoDigits(r.status),
        .bonus = protocol::number(r.bonusEarned)});
}

// The next stage of the round being bet: dealt with its bet, or with open-all the rest of the
// cards without one. A stage's bet and the result it leads to are stored together: a stop in
// between would leave a round that can neither be dealt on nor finished. The seat is read in the
// same transaction, so that nothing the operator's commands committed is written over. A step
// that cannot be stored is not answered: the client sends it again, and the repeat is answered
// once it can be.
void playNextStage(Context& cx, Session& s, Text named, bool openAll) {
    std::optional<Seat> seat;
    int stage = 0;
    const bool ok = cx.store.transaction([&] {
        seat = cx.seatOf(s);
        stage = seat ? nextStage(seat->round, named) : 0;
        if (!stage)
            return false;
        Account& a = seat->account;
        // A later stage matches the one before, as far as the credit goes.
        const int bet = static_cast<int>(
            std::min<int64_t>(seat->round.bets[static_cast<size_t>(stage - 1)], a.credit));
        const bool last = openAll || stage == 4;
        return (openAll || betStage(cx, a, seat->table, seat->round, stage, bet)) &&
               (!last || settleRound(cx, a, seat->table, seat->round, stage));
    });
    if (!ok)
        return;
    const Account& a = seat->account;
    const TableRow& t = seat->table;
    const Round& r = seat->round;
    if (!openAll && stage < 4) {
        cx.send(s, stageMessage(r, t, stage));
        return;
    }
    cx.send(s, resultMessage(r, a, t));
    // A big win is told at every table, the winner's too, once its money is stored.
    if (const std::optional<std::string> text = winTicker(t.number, a.name, r))
        cx.sendToAll(protocol::encode(protocol::TickerReply{.text = *text}));
}

} // namespace

void StartRound(Context& cx, Session& s, const protocol::StartRoundRequest& q) {
    std::optional<Seat> seat;
    Round next;
    const bool ok = cx.store.transaction([&] {
        next = Round{}; // afresh at each attempt
        seat = cx.seatOf(s);
        if (!seat || seat->account.credit <= 0)
            return false;
        Account& a = seat->account;
        const TableRow& t = seat->table;
        const Round& r = seat->round;
        if (r.phase == Round::Phase::Betting || r.phase == Round::Phase::Double)
            return false; // a repeated request: the round is under way
        int rank = wholeField(q.colokanRank, 1);
        if (rank < 1 || rank > 13)
            rank = 1;
        next.phase = Round::Phase::Betting;
        next.colokan = rank;
        next.status = static_cast<int>((t.rounds + 1) % 100);
        const int bet = static_cast<int>(
            std::min<int64_t>(protocol::maxStageBetOf(classOfTable(t.number)->value), a.credit));
        return betStage(cx, a, seat->table, next, 1, bet);
    });
    if (ok)
        cx.send(s, stageMessage(next, seat->table, 1));
}

void Deal(Context& cx, Session& s, const protocol::DealRequest& q) {
    playNextStage(cx, s, q.stage, false);
}

void OpenAll(Context& cx, Session& s, const protocol::OpenAllRequest& q) {
    playNextStage(cx, s, q.stage, true);
}

} // namespace mv::server::handlers
