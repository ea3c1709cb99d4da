#include "server/round_play.h"

#include "protocol/history.h"
#include "protocol/table_list.h"
#include "server/handler_support.h"

namespace mv::server {

namespace {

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

// Deals the empty places among those given, each from the cards not yet in the round.
void turn(Dealer& dealer, Round& r, std::initializer_list<size_t> places) {
    for (size_t slot : places) {
        if (r.cards[slot] == 0)
            r.cards[slot] = dealer.draw(r.cards);
    }
}

} // namespace

bool betStage(Context& cx, Account& a, TableRow& t, Round& r, int stage, int bet) {
    r.bets[static_cast<size_t>(stage)] = bet;
    a.credit -= bet;
    // The house takes the bet and feeds the jackpots from it.
    LedgerEntry e{.account = a.id,
                  .table = t.number,
                  .kind = "bet",
                  .creditDelta = -bet,
                  .houseDelta = int64_t(bet) * t.unit};
    const std::array<int, 5> feed = jackpotFeed(bet, cx.dealer);
    for (size_t k = 1; k <= 4; ++k) {
        const int add = std::min(feed[k], kJackpotCap - t.jackpot[k]);
        t.jackpot[k] += add;
        e.jackpotDelta[k] = add;
        e.houseDelta -= int64_t(add) * t.unit;
    }
    if (stage == 1)
        turn(cx.dealer, r, {0, 2});
    else if (stage == 2)
        turn(cx.dealer, r, {4});
    else if (stage == 3)
        turn(cx.dealer, r, {5});
    r.stage = stage;
    a.round = r.serialize();
    return cx.store.saveAccount(a) && cx.store.saveTable(t) && cx.store.addLedger(e) &&
           cx.store.addHouse(e.houseDelta);
}

bool settleRound(Context& cx, Account& a, TableRow& t, Round& r, int stage) {
    turn(cx.dealer, r, {0, 1, 2, 3, 4, 5, 6});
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

    r.answeredStage = stage;
    r.row = j.row;
    r.outside = j.outside;
    r.colokanHit = pay.colokanHit;
    r.jackpotWon = pay.jackpotWon;
    r.doublePay = pay.doublePay;
    r.spinTarget = pay.spinTarget;
    LedgerEntry e{.account = a.id, .table = t.number, .kind = "win"};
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
    a.bonusProgress += int64_t(T) * t.unit;
    r.bonusEarned = a.bonusProgress / kBonusEvery * kBonusAward;
    a.bonusProgress %= kBonusEvery;
    a.bonus += r.bonusEarned;
    e.bonusDelta = r.bonusEarned;
    e.houseDelta -= r.bonusEarned;
    r.jackpotsAfter = t.jackpot;
    // Only the paytable part of a win may be staked; the bonuses are paid at once.
    r.stake = pay.paytable;
    r.phase = pay.paytable > 0 ? Round::Phase::Decision : Round::Phase::Done;
    r.acknowledged = false;
    ++t.rounds;
    // The cards by their places at the table, as the client lays them out; a hand is pure only
    // where that changes its pay, in the jackpot rows.
    const std::string cards = cardList(r.cards, 7);
    if (jackpotRow) {
        // The special result: plain, pure ("m") or the jackpot ("jp"); the lobby keeps the
        // newest eight, the table's list all of them.
        using protocol::SpecialKind;
        const SpecialKind kind =
            r.jackpotWon ? SpecialKind::Jackpot : (j.pure ? SpecialKind::Pure : SpecialKind::Plain);
        t.specials.push_back(protocol::specialChar(j.row, kind));
        if (t.specials.size() > protocol::kSpecialsShown)
            t.specials.erase(0, t.specials.size() - protocol::kSpecialsShown);
        if (!cx.store.addSpecial(t.number, a.id,
                                 protocol::specialKind(j.row, j.pure, r.jackpotWon > 0), T, win,
                                 cards))
            return false;
    }
    a.round = r.serialize();
    return cx.store.saveAccount(a) && cx.store.saveTable(t) && cx.store.addLedger(e) &&
           cx.store.addHouse(e.houseDelta) &&
           // The history's credit before is the credit the round started from, before its bets.
           cx.store.addGameHistory(a.id, t.number, T, win, r.creditBefore + T, r.creditAfter, cards,
                                   j.row, jackpotRow && j.pure, r.jackpotWon > 0);
}

} // namespace mv::server
