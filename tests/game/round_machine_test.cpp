// The round as a state machine: from each phase, each input, and the phase, the messages and
// the cards that follow.
#include "tests/support/table_fakes.h"
#include "tests/support/table_rig.h"

#include "client/platform/virtual_keys.h"

#include <algorithm>

using namespace mv;
using mv::test::stageCards;
using P = mv::game::RoundPhase;
namespace vk = mv::platform::vk;

namespace {

// Where each row starts, reached by playing to it at a table of 100 (stages of 50 credits).
enum class From {
    Ready,       // seated with 1000 credits
    Demo,        // seated without credit: the demo hand runs
    Betting,     // back at a seat whose stage-1 bet of 20 was placed before the drop
    AskedFirst,  // the round asked for ("n:1"), its first cards not yet in
    SecondStage, // the first stage dealt, the second open for bets
    LastStage,   // three stages dealt, the fourth open
    AskedLast,   // the fourth stage's deal asked for ("d:4"), the result awaited
    Turning,     // the result in, the last cards not yet turned
    NoWinShown,  // a lost round shown, the pause running
    WinShown,    // a won full house shown, the decision awaited
};

enum class In {
    Bet,        // the bet key 'B'
    Deal,       // space: deal the stage, or stop betting and open all
    RankUp,     // the colokan rank up
    CoinIn,     // '+'
    CoinOut,    // '-'
    Collect,    // return
    Double,     // 'C'
    CardClick,  // a left click on the card row
    StageCards, // the server's cards for the current stage
    Result,     // the server's result (no win) for the current stage
    Ticks,      // the deal's timers alone
    Pause,      // the post-round pause's timer
};

const char* const kStageCards[] = {"", "12|40", "7", "20", ""};
const char* const kHidden[] = {"", "", "5|18|19|20|33", "5|18|20|33", "5|18|33"};

} // namespace

struct RoundMachine : test::TableRig {
    test::FakeTableOps ops;
    test::FakeTableScreen screen;
    test::FakeTableInput input;
    void attach() override { game->attach(&ops, &screen, &input); }

    void betStage(int stage) {
        cmd().keyDown('B');
        runDeal();
        deliver(stageCards(stage, kStageCards[stage]));
        runDeal();
    }
    test::RoundResultMessage result(const std::string& hand) {
        test::RoundResultMessage r;
        r.hand = hand;
        r.stage = std::to_string(s.Stage);
        r.hidden = kHidden[s.Stage];
        r.creditMoney = hand == "0" ? "1600" : "3000";
        if (hand != "0")
            r.outside = "2|4";
        return r;
    }
    // Plays to the row's start on a table built afresh; returns what reaching it sent.
    size_t reach(From from) {
        s = game::TableState{};
        paytable = game::Paytable{};
        ops = {};
        screen = {};
        input = {};
        buildGame();
        seat("100", from == From::Demo ? 0 : 1000);
        switch (from) {
        case From::Ready:
        case From::Demo: break;
        case From::Betting: session.resumeStageBet(20); break;
        case From::AskedFirst:
            cmd().keyDown('B');
            runDeal();
            break;
        case From::SecondStage: betStage(1); break;
        case From::LastStage:
        case From::AskedLast:
        case From::Turning:
        case From::NoWinShown:
        case From::WinShown:
            for (int stage = 1; stage <= 3; ++stage)
                betStage(stage);
            if (from == From::LastStage)
                break;
            cmd().keyDown('B');
            runDeal();
            if (from == From::AskedLast)
                break;
            deliver(result(from == From::WinShown ? "5" : "0").text());
            if (from != From::Turning)
                runDeal();
            break;
        }
        const size_t messages[] = {0, 0, 0, 1, 1, 3, 4, 4, 4, 4};
        return sent(messages[static_cast<size_t>(from)]).size();
    }
    void apply(In in) {
        switch (in) {
        case In::Bet: cmd().keyDown('B'); break;
        case In::Deal: cmd().keyDown(vk::Space); break;
        case In::RankUp: cmd().keyDown(vk::Up); break;
        case In::CoinIn: cmd().keyDown(vk::Add); break;
        case In::CoinOut: cmd().keyDown(vk::Subtract); break;
        case In::Collect: cmd().keyDown(vk::Return); break;
        case In::Double: cmd().keyDown('C'); break;
        case In::CardClick: cmd().click(game::ClickTarget::CardBox, game::Button::Left); break;
        case In::StageCards:
            deliver(stageCards(s.Stage, s.Stage <= 4 ? kStageCards[s.Stage] : ""));
            break;
        case In::Result: deliver(result("0").text()); break;
        case In::Ticks: break;
        case In::Pause: runPause(); break;
        }
        runDeal(); // then the deal's timers, as far as they go without the server
    }
    int cardsShown() const {
        const std::vector<int> cells = ops.visibleCells();
        return static_cast<int>(
            std::count_if(cells.begin(), cells.end(), [](int c) { return c >= 0; }));
    }
};

// Every input in every phase: each row plays to its start on a table built afresh, applies one
// input, lets the deal's timers run as far as they go without the server, and checks the phase,
// the stage, the cards shown and what was sent.
TEST_F(RoundMachine, EachInputInEachPhase) {
    using F = From;
    using I = In;
    using V = std::vector<std::string>;
    struct Start {
        From from;
        P phase;
    };
    for (const Start& start :
         {Start{F::Ready, P::Ready}, Start{F::Demo, P::Ready}, Start{F::Betting, P::Betting},
          Start{F::AskedFirst, P::CardsAsked}, Start{F::SecondStage, P::CardsIn},
          Start{F::LastStage, P::CardsIn}, Start{F::AskedLast, P::CardsAsked},
          Start{F::Turning, P::ResultIn}, Start{F::NoWinShown, P::ResultShown},
          Start{F::WinShown, P::ResultShown}}) {
        reach(start.from);
        EXPECT_EQ(s.Round, start.phase) << static_cast<int>(start.from);
    }

    struct Row {
        From from;
        In in;
        P phase;
        int stage;
        int cards;
        V sent;
    };
    const std::vector<Row> rows = {
        // Ready: a bet (or a click on the card row) asks for the round; the rank and the coins
        // are open; answers nobody asked for are dropped.
        {F::Ready, I::Bet, P::CardsAsked, 1, 0, V{"n:1"}},
        {F::Ready, I::Deal, P::Ready, 1, 0, V{}},
        {F::Ready, I::RankUp, P::Ready, 1, 0, V{}},
        {F::Ready, I::CoinIn, P::Ready, 1, 0, V{"v:"}},
        {F::Ready, I::CoinOut, P::Ready, 1, 0, V{"w:50"}},
        {F::Ready, I::Collect, P::Ready, 1, 0, V{}},
        {F::Ready, I::Double, P::Ready, 1, 0, V{}},
        {F::Ready, I::CardClick, P::CardsAsked, 1, 0, V{"n:1"}},
        {F::Ready, I::StageCards, P::Ready, 1, 0, V{}},
        {F::Ready, I::Result, P::Ready, 1, 0, V{}},
        {F::Ready, I::Ticks, P::Ready, 1, 0, V{}},
        {F::Ready, I::Pause, P::Ready, 1, 0, V{}},
        // The demo without credit: only a coin in goes out.
        {F::Demo, I::Bet, P::Ready, 1, 0, V{}},
        {F::Demo, I::Deal, P::Ready, 1, 0, V{}},
        {F::Demo, I::RankUp, P::Ready, 1, 0, V{}},
        {F::Demo, I::CoinIn, P::Ready, 1, 0, V{"v:"}},
        {F::Demo, I::CoinOut, P::Ready, 1, 0, V{}},
        {F::Demo, I::Collect, P::Ready, 1, 0, V{}},
        {F::Demo, I::Double, P::Ready, 1, 0, V{}},
        {F::Demo, I::CardClick, P::Ready, 1, 0, V{}},
        {F::Demo, I::StageCards, P::Ready, 1, 0, V{}},
        {F::Demo, I::Result, P::Ready, 1, 0, V{}},
        {F::Demo, I::Ticks, P::Ready, 1, 0, V{}},
        {F::Demo, I::Pause, P::Ready, 1, 0, V{}},
        // A stage-1 bet short of the stage: it cannot be dealt at a table of 50 or more, the rank
        // is fixed and no coin goes out; a full bet asks for the round.
        {F::Betting, I::Bet, P::CardsAsked, 1, 0, V{"n:1"}},
        {F::Betting, I::Deal, P::Betting, 1, 0, V{}},
        {F::Betting, I::RankUp, P::Betting, 1, 0, V{}},
        {F::Betting, I::CoinIn, P::Betting, 1, 0, V{"v:"}},
        {F::Betting, I::CoinOut, P::Betting, 1, 0, V{}},
        {F::Betting, I::Collect, P::Betting, 1, 0, V{}},
        {F::Betting, I::Double, P::Betting, 1, 0, V{}},
        {F::Betting, I::CardClick, P::CardsAsked, 1, 0, V{"n:1"}},
        {F::Betting, I::StageCards, P::Betting, 1, 0, V{}},
        {F::Betting, I::Result, P::Betting, 1, 0, V{}},
        {F::Betting, I::Ticks, P::Betting, 1, 0, V{}},
        {F::Betting, I::Pause, P::Betting, 1, 0, V{}},
        // The round asked for: every key waits; the cards deal the first stage.
        {F::AskedFirst, I::Bet, P::CardsAsked, 1, 0, V{}},
        {F::AskedFirst, I::Deal, P::CardsAsked, 1, 0, V{}},
        {F::AskedFirst, I::RankUp, P::CardsAsked, 1, 0, V{}},
        {F::AskedFirst, I::CoinIn, P::CardsAsked, 1, 0, V{}},
        {F::AskedFirst, I::CoinOut, P::CardsAsked, 1, 0, V{}},
        {F::AskedFirst, I::Collect, P::CardsAsked, 1, 0, V{}},
        {F::AskedFirst, I::Double, P::CardsAsked, 1, 0, V{}},
        {F::AskedFirst, I::CardClick, P::CardsAsked, 1, 0, V{}},
        {F::AskedFirst, I::StageCards, P::CardsIn, 2, 3, V{}},
        {F::AskedFirst, I::Result, P::CardsAsked, 1, 0, V{}},
        {F::AskedFirst, I::Ticks, P::CardsAsked, 1, 0, V{}},
        {F::AskedFirst, I::Pause, P::CardsAsked, 1, 0, V{}},
        // A later stage open: a bet deals it, no bet opens all; its own cards are not taken again
        // before they are asked for.
        {F::SecondStage, I::Bet, P::CardsAsked, 2, 3, V{"d:2"}},
        {F::SecondStage, I::Deal, P::CardsAsked, 2, 3, V{"e:2"}},
        {F::SecondStage, I::RankUp, P::CardsIn, 2, 3, V{}},
        {F::SecondStage, I::CoinIn, P::CardsIn, 2, 3, V{"v:"}},
        {F::SecondStage, I::CoinOut, P::CardsIn, 2, 3, V{}},
        {F::SecondStage, I::Collect, P::CardsIn, 2, 3, V{}},
        {F::SecondStage, I::Double, P::CardsIn, 2, 3, V{}},
        {F::SecondStage, I::CardClick, P::CardsAsked, 2, 3, V{"d:2"}},
        {F::SecondStage, I::StageCards, P::CardsIn, 2, 3, V{}},
        {F::SecondStage, I::Result, P::CardsIn, 2, 3, V{}},
        {F::SecondStage, I::Ticks, P::CardsIn, 2, 3, V{}},
        {F::SecondStage, I::Pause, P::CardsIn, 2, 3, V{}},
        // The last stage open: the same, and the result is not taken before the deal asks.
        {F::LastStage, I::Bet, P::CardsAsked, 4, 6, V{"d:4"}},
        {F::LastStage, I::Deal, P::CardsAsked, 4, 6, V{"e:4"}},
        {F::LastStage, I::RankUp, P::CardsIn, 4, 6, V{}},
        {F::LastStage, I::CoinIn, P::CardsIn, 4, 6, V{"v:"}},
        {F::LastStage, I::CoinOut, P::CardsIn, 4, 6, V{}},
        {F::LastStage, I::Collect, P::CardsIn, 4, 6, V{}},
        {F::LastStage, I::Double, P::CardsIn, 4, 6, V{}},
        {F::LastStage, I::CardClick, P::CardsAsked, 4, 6, V{"d:4"}},
        {F::LastStage, I::StageCards, P::CardsIn, 4, 6, V{}},
        {F::LastStage, I::Result, P::CardsIn, 4, 6, V{}},
        {F::LastStage, I::Ticks, P::CardsIn, 4, 6, V{}},
        {F::LastStage, I::Pause, P::CardsIn, 4, 6, V{}},
        // The last deal asked for: the result turns the last three cards.
        {F::AskedLast, I::Bet, P::CardsAsked, 4, 6, V{}},
        {F::AskedLast, I::Deal, P::CardsAsked, 4, 6, V{}},
        {F::AskedLast, I::RankUp, P::CardsAsked, 4, 6, V{}},
        {F::AskedLast, I::CoinIn, P::CardsAsked, 4, 6, V{}},
        {F::AskedLast, I::CoinOut, P::CardsAsked, 4, 6, V{}},
        {F::AskedLast, I::Collect, P::CardsAsked, 4, 6, V{}},
        {F::AskedLast, I::Double, P::CardsAsked, 4, 6, V{}},
        {F::AskedLast, I::CardClick, P::CardsAsked, 4, 6, V{}},
        {F::AskedLast, I::StageCards, P::CardsIn, 4, 6, V{}},
        {F::AskedLast, I::Result, P::ResultShown, 4, 7, V{}},
        {F::AskedLast, I::Ticks, P::CardsAsked, 4, 6, V{}},
        {F::AskedLast, I::Pause, P::CardsAsked, 4, 6, V{}},
        // The result in: keys are locked while the timers turn the last cards.
        {F::Turning, I::Bet, P::ResultShown, 4, 7, V{}},
        {F::Turning, I::Deal, P::ResultShown, 4, 7, V{}},
        {F::Turning, I::RankUp, P::ResultShown, 4, 7, V{}},
        {F::Turning, I::CoinIn, P::ResultShown, 4, 7, V{}},
        {F::Turning, I::CoinOut, P::ResultShown, 4, 7, V{}},
        {F::Turning, I::Collect, P::ResultShown, 4, 7, V{}},
        {F::Turning, I::Double, P::ResultShown, 4, 7, V{}},
        {F::Turning, I::CardClick, P::ResultShown, 4, 7, V{}},
        {F::Turning, I::StageCards, P::ResultShown, 4, 7, V{}},
        {F::Turning, I::Result, P::ResultShown, 4, 7, V{}},
        {F::Turning, I::Ticks, P::ResultShown, 4, 7, V{}},
        {F::Turning, I::Pause, P::ResultShown, 4, 7, V{}},
        // A lost round: everything waits for the pause, which readies the table.
        {F::NoWinShown, I::Bet, P::ResultShown, 4, 7, V{}},
        {F::NoWinShown, I::Deal, P::ResultShown, 4, 7, V{}},
        {F::NoWinShown, I::RankUp, P::ResultShown, 4, 7, V{}},
        {F::NoWinShown, I::CoinIn, P::ResultShown, 4, 7, V{}},
        {F::NoWinShown, I::CoinOut, P::ResultShown, 4, 7, V{}},
        {F::NoWinShown, I::Collect, P::ResultShown, 4, 7, V{}},
        {F::NoWinShown, I::Double, P::ResultShown, 4, 7, V{}},
        {F::NoWinShown, I::CardClick, P::ResultShown, 4, 7, V{}},
        {F::NoWinShown, I::StageCards, P::ResultShown, 4, 7, V{}},
        {F::NoWinShown, I::Result, P::ResultShown, 4, 7, V{}},
        {F::NoWinShown, I::Ticks, P::ResultShown, 4, 7, V{}},
        {F::NoWinShown, I::Pause, P::Ready, 1, 0, V{}},
        // A win awaiting the decision: collect and double-up act; the rest waits.
        {F::WinShown, I::Bet, P::ResultShown, 4, 7, V{}},
        {F::WinShown, I::Deal, P::ResultShown, 4, 7, V{}},
        {F::WinShown, I::RankUp, P::ResultShown, 4, 7, V{}},
        {F::WinShown, I::CoinIn, P::ResultShown, 4, 7, V{}},
        {F::WinShown, I::CoinOut, P::ResultShown, 4, 7, V{}},
        {F::WinShown, I::Collect, P::ResultShown, 4, 7, V{}},
        {F::WinShown, I::Double, P::ResultShown, 4, 7, V{"f:BUDI;77;d"}},
        {F::WinShown, I::CardClick, P::ResultShown, 4, 7, V{}},
        {F::WinShown, I::StageCards, P::ResultShown, 4, 7, V{}},
        {F::WinShown, I::Result, P::ResultShown, 4, 7, V{}},
        {F::WinShown, I::Ticks, P::ResultShown, 4, 7, V{}},
        {F::WinShown, I::Pause, P::ResultShown, 4, 7, V{}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "from " << static_cast<int>(row.from) << ", input "
                                        << static_cast<int>(row.in));
        reach(row.from);
        apply(row.in);
        EXPECT_EQ(s.Round, row.phase);
        EXPECT_EQ(s.Stage, row.stage);
        EXPECT_EQ(cardsShown(), row.cards);
        EXPECT_EQ(sent(row.sent.size()), row.sent);
        EXPECT_EQ(appExit.calls, 0);
    }
}
