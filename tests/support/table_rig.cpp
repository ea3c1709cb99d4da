/*
 * Connects the client to the scripted peer, builds a game on that connection and steps its timers
 * by hand, so a test decides when each tick happens. The usual order is seat, deliver a message,
 * then run the deal, payout or pause it started. Each run loop has a tick limit, so a timer that
 * never stops cannot hang the test.
 */
#include "tests/support/table_rig.h"

#include "client/game/credit.h"

namespace mv::test {

void TableRig::SetUp() {
    shell::GameTimer::setManual(true);
    ASSERT_TRUE(connect());
    conn->startHeartbeat();
    account.UserName = "BUDI";
    buildGame();
}

void TableRig::buildGame() {
    game = std::make_unique<game::TableGame>(session, paytable, options, *conn, dialogs,
                                             account.UserName, account.ResumeSeat);
    attach();
    game->life.setTableChoice(this);
    dispatcher->handlers().round = &game->messages;
}

void TableRig::seat(const std::string& value, int32_t credit, int32_t balance) {
    s.TableValue = value;
    s.MaxStageBet = static_cast<int16_t>(game::maxStageBetOf(value));
    s.Credit = credit;
    s.Balance = balance;
    game->life.load();
    game->life.startGame();
}

void TableRig::deliver(const std::string& text) {
    // Read before sending, so that handling this message is what raises the count. A message that
    // ends the program counts as handled through appExit.
    const int before = sink.handled;
    peer.send(text);
    ASSERT_TRUE(waitUntil([&] { return sink.handled > before || appExit.calls > 0; }))
        << "not handled: " << text;
}

std::vector<std::string> TableRig::sent(size_t atLeast) {
    peer.waitForMessages(atLeast, 3000);
    // Lets messages beyond atLeast arrive too; with atLeast 0 this is the only wait.
    settle(30);
    std::vector<std::string> out = peer.received();
    peer.clearReceived();
    return out;
}

void TableRig::runDeal() {
    for (int guard = 0; guard < 100 && anim().waitRunning(); ++guard) {
        anim().onStageCardsWaitTick();
        if (s.Round != game::RoundPhase::CardsIn)
            return;
    }
    for (int guard = 0; guard < 100 && anim().dealRunning(); ++guard) {
        // The next cards must come from the server: the test delivers them and calls runDeal
        // again.
        if (s.Round == game::RoundPhase::CardsAsked)
            return;
        anim().onCardDealTick();
        if (s.Stage == 4 && s.Round != game::RoundPhase::ResultIn && anim().CardsToReveal == 0)
            return; // the last card is out; the result has not come
    }
}

void TableRig::runPayout(int n) {
    for (int i = 0; i < n && anim().transferRunning(); ++i)
        anim().onPayoutStepTick();
}

void TableRig::runPause() {
    for (int i = 0; i < 20 && anim().pauseRunning(); ++i)
        anim().onPostRoundPauseTick();
}

} // namespace mv::test
