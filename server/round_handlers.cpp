// A round: the stage bets with their cards, and the result.
#include "protocol/replies.h"
#include "server/handler_support.h"
#include "server/handlers.h"

namespace mv::server::handlers {

namespace {

// The hidden slots a result fills, by the stage it answers.
std::vector<int> hiddenSlots(int tipe) {
    switch (tipe) {
    case 2: return {1, 3, 4, 5, 6};
    case 3: return {1, 3, 5, 6};
    case 4: return {1, 3, 6};
    default: return {};
    }
}

// Each stage bet feeds the four jackpots 1/25, 1/50, 1/50 and 1/100 of it. Stage bets are
// small (10 credits at the smallest tables), so the fraction is rounded up or down at random in
// proportion: on average every jackpot grows by its share, at every table.
std::array<int, 5> jackpotFeed(int bet, Dealer& dealer) {
    constexpr std::array<int, 5> kShare = {0, 25, 50, 50, 100};
    std::array<int, 5> feed{};
    for (size_t k = 1; k <= 4; ++k)
        feed[k] = (bet + dealer.below(kShare[k])) / kShare[k];
    return feed;
}

// The stage a deal or open-all names when it is the next one of a round being bet; 0 when not.
int nextStage(const Round& r, const protocol::Fields& f) {
    const int stage = wholeField(f[1], 0);
    const bool next =
        r.phase == Round::Phase::Betting && stage == r.stage + 1 && stage >= 2 && stage <= 4;
    return next ? stage : 0; // otherwise a repeat, or out of turn
}

bool betStage(Context& cx, Account& a, TableRow& t, Round& r, int stage, int bet) {
    r.bets[static_cast<size_t>(stage)] = bet;
    a.credit -= bet;
    // The house takes the bet and feeds the jackpots from it.
    LedgerEntry e{a.id, t.number, "bet", 0, -bet, {}, int64_t(bet) * t.unit};
    const std::array<int, 5> feed = jackpotFeed(bet, cx.dealer);
    for (size_t k = 1; k <= 4; ++k) {
        const int add = std::min(feed[k], kJackpotCap - t.jackpot[k]);
        t.jackpot[k] += add;
        e.jackpotDelta[k] = add;
        e.houseDelta -= int64_t(add) * t.unit;
    }
    r.stage = stage;
    a.round = r.serialize();
    return cx.store.saveAccount(a) && cx.store.saveTable(t) && cx.store.addLedger(e) &&
           cx.store.addHouse(e.houseDelta);
}

std::string stageMessage(const Round& r, const TableRow& t, int stage) {
    std::string cards;
    if (stage == 1)
        cards = num(r.cards[0]) + "|" + num(r.cards[2]);
    else if (stage == 2)
        cards = num(r.cards[4]);
    else if (stage == 3)
        cards = num(r.cards[5]);
    protocol::StageCards m{.cards = cards, .stage = stage};
    for (size_t k = 1; k <= 4; ++k)
        m.jackpots[k] = static_cast<uint16_t>(t.jackpot[k]);
    return protocol::encodeStageCards(m);
}

std::string resultMessage(const Round& r, const Account& a, const TableRow& t) {
    std::string hidden;
    for (int slot : hiddenSlots(r.tipe))
        hidden += (hidden.empty() ? "" : "|") + num(r.cards[static_cast<size_t>(slot)]);
    return protocol::encode(
        protocol::RoundResult{.hand = num(r.row),
                              .outside = num(r.outside[0] + 1) + "|" + num(r.outside[1] + 1),
                              .unused = "0",
                              .jackpot1 = num(r.jackpotsAfter[1]),
                              .jackpot2 = num(r.jackpotsAfter[2]),
                              .jackpot3 = num(r.jackpotsAfter[3]),
                              .jackpot4 = num(r.jackpotsAfter[4]),
                              .credit = num(a.credit * t.unit),
                              .balance = num(a.balance),
                              .colokanHit = r.colokanHit ? "1" : "0",
                              .jackpotWon = num(r.jackpotWon),
                              .doublePay = r.doublePay ? "1" : "0",
                              .spin = num(r.spinTarget),
                              .hidden = hidden,
                              .stage = num(r.tipe),
                              .status = twoDigits(r.status),
                              .bonus = "0"});
}

void finishRound(Context& cx, Session& s, Account& a, TableRow& t, Round& r, int tipe) {
    const Judgement j = judge(r.cards);
    const protocol::TableClass* c = classOfTable(t.number);
    const int T = r.totalBet();
    const bool jackpotRow = j.row >= 1 && j.row <= 4;
    int spinTarget = 0;
    if (canSpin(j, r.colokan) && cx.options.spinOneIn > 0 &&
        cx.dealer.below(cx.options.spinOneIn) == 0)
        spinTarget = 2 + cx.dealer.below(j.row - 2);
    const Payout pay = settle(j, T, protocol::maxStageBetOf(c->value), r.colokan,
                              jackpotRow ? t.jackpot[static_cast<size_t>(j.row)] : 0, spinTarget);

    r.tipe = tipe;
    r.row = j.row;
    r.outside = j.outside;
    r.colokanHit = pay.colokanHit;
    r.jackpotWon = pay.jackpotWon;
    r.doublePay = pay.doublePay;
    r.spinTarget = pay.spinTarget;
    LedgerEntry e{a.id, t.number, "win", 0, 0, {}, 0};
    if (pay.jackpotWon) {
        // The house seeds the pool again.
        const size_t k = static_cast<size_t>(j.row);
        e.jackpotDelta[k] = kJackpotSeed[k] - pay.jackpotWon;
        t.jackpot[k] = kJackpotSeed[k];
        e.houseDelta -= int64_t(kJackpotSeed[k]) * t.unit;
    }
    const int64_t win = pay.total();
    r.creditBefore = a.credit;
    a.credit += win;
    r.creditAfter = a.credit;
    e.creditDelta = win;
    e.houseDelta -= (win - r.jackpotWon) * t.unit;
    r.jackpotsAfter = t.jackpot;
    r.stake = pay.paytable;
    r.phase = pay.paytable > 0 ? Round::Phase::Decision : Round::Phase::Done;
    r.acknowledged = false;
    ++t.rounds;
    if (jackpotRow) {
        // The special result: plain, pure ("m") or the jackpot ("jp").
        const int prefix = r.jackpotWon ? 32 : (j.pure ? 16 : 0);
        t.specials.push_back(static_cast<char>(101 + prefix + (j.row - 1) * 4));
        if (t.specials.size() > 8)
            t.specials.erase(0, t.specials.size() - 8);
    }
    a.round = r.serialize();
    const std::string cards = cardList(r.cards, 7);
    const bool ok = cx.store.transaction([&] {
        return cx.store.saveAccount(a) && cx.store.saveTable(t) && cx.store.addLedger(e) &&
               cx.store.addHouse(e.houseDelta) &&
               cx.store.addGameHistory(a.id, t.number, T, win, r.creditBefore, r.creditAfter, cards,
                                       j.row);
    });
    if (ok)
        cx.send(s, resultMessage(r, a, t));
}

} // namespace

void StartRound(Context& cx, Session& s, const protocol::Fields& f) {
    std::optional<Seat> seat = cx.seatOf(s);
    if (!seat || seat->account.credit <= 0)
        return;
    Account& a = seat->account;
    TableRow& t = seat->table;
    Round& r = seat->round;
    if (r.phase == Round::Phase::Betting || r.phase == Round::Phase::Double)
        return; // a repeated request: the round is under way
    int rank = wholeField(f[1], 1);
    if (rank < 1 || rank > 13)
        rank = 1;
    Round next;
    next.phase = Round::Phase::Betting;
    next.colokan = rank;
    next.status = static_cast<int>((t.rounds + 1) % 100);
    const auto deck = cx.dealer.shuffledDeck();
    std::copy(deck.begin(), deck.begin() + 7, next.cards.begin());
    const int bet = static_cast<int>(
        std::min<int64_t>(protocol::maxStageBetOf(classOfTable(t.number)->value), a.credit));
    if (!cx.store.transaction([&] { return betStage(cx, a, t, next, 1, bet); }))
        return;
    cx.send(s, stageMessage(next, t, 1));
}

void Deal(Context& cx, Session& s, const protocol::Fields& f) {
    std::optional<Seat> seat = cx.seatOf(s);
    const int stage = seat ? nextStage(seat->round, f) : 0;
    if (!stage)
        return;
    Account& a = seat->account;
    TableRow& t = seat->table;
    Round& r = seat->round;
    // A later stage matches the one before, as far as the credit goes.
    const int bet =
        static_cast<int>(std::min<int64_t>(r.bets[static_cast<size_t>(stage - 1)], a.credit));
    if (!cx.store.transaction([&] { return betStage(cx, a, t, r, stage, bet); }))
        return;
    if (stage < 4)
        cx.send(s, stageMessage(r, t, stage));
    else
        finishRound(cx, s, a, t, r, 4);
}

void OpenAll(Context& cx, Session& s, const protocol::Fields& f) {
    std::optional<Seat> seat = cx.seatOf(s);
    const int stage = seat ? nextStage(seat->round, f) : 0;
    if (stage)
        finishRound(cx, s, seat->account, seat->table, seat->round, stage); // no bet from here on
}

} // namespace mv::server::handlers
