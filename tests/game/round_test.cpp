// Rounds played message by message against the scripted server, with the timers ticked by hand.
#include "tests/support/table_fakes.h"
#include "tests/support/table_rig.h"

#include "client/platform/virtual_keys.h"
#include "protocol/cards.h"
#include "protocol/replies.h"

using namespace mv;
using mv::test::stageCards;
using Result = mv::test::RoundResultMessage;
using mv::test::TableRig;
namespace vk = mv::platform::vk;

namespace {

// What visibleCells gives for a card lying face down. A face-up card gives its number less one,
// since card numbers start at 1 and picture cells at 0, and a box not shown gives -1.
constexpr int kBack = protocol::kBackCell;

} // namespace

// The round's rules, with stand-ins for the table window that record what it is asked.
struct Rounds : TableRig {
    test::FakeTableOps ops;
    test::FakeTableScreen screen;
    test::FakeTableInput input;
    std::string& user = account.UserName;
    bool& resumeSeat = account.ResumeSeat;
    void attach() override { game->attach(&ops, &screen, &input); }

    // A bet key, and the server's stage cards for the deal it started.
    void betStage(int stage, const std::string& cards) {
        // Two deals are run: one for the deal the bet key started, then one to lay out the cards
        // once they have been delivered. The commands sent on the way are not taken here, so the
        // caller must account for them with sent(n): an "n:" for stage 1, a "d:" for a later
        // stage.
        cmd().keyDown('B');
        runDeal();
        deliver(stageCards(stage, cards));
        runDeal();
    }
};

TEST_F(Rounds, FullFourStageRound) {
    seat("100", 1000);
    ASSERT_TRUE(s.TableActive);
    EXPECT_EQ(s.TableNumber, "77"); // from the lobby entry

    betStage(1, "12|40");
    EXPECT_EQ(sent(1), std::vector<std::string>{"n:1"});
    EXPECT_EQ(ops.visibleCells(), (std::vector<int>{11, kBack, 39, -1, -1, -1, -1}));
    EXPECT_EQ(s.Stage, 2);
    EXPECT_FALSE(s.InputLocked);
    EXPECT_EQ(s.JackpotValues, (std::array<int16_t, 5>{0, 900, 800, 700, 600}));

    betStage(2, "7");
    EXPECT_EQ(sent(1), std::vector<std::string>{"d:2"});
    betStage(3, "20");
    EXPECT_EQ(sent(1), std::vector<std::string>{"d:3"});
    EXPECT_TRUE(s.JackpotRowsLit);
    EXPECT_EQ(ops.visibleCells(), (std::vector<int>{11, kBack, 39, kBack, 6, 19, -1}));
    EXPECT_EQ(s.Credit, 850);

    cmd().keyDown('B');
    runDeal();
    EXPECT_EQ(sent(1), std::vector<std::string>{"d:4"});
    EXPECT_EQ(s.Round, game::RoundPhase::CardsAsked);
    Result r;
    r.hidden = "5|18|33";
    r.creditMoney = "1600";
    deliver(r.text());
    runDeal();
    EXPECT_EQ(ops.visibleCells(), (std::vector<int>{11, 4, 39, 17, 6, 19, 32}));
    EXPECT_EQ(s.Round, game::RoundPhase::ResultShown);
    EXPECT_FALSE(s.WinPending);
    EXPECT_EQ(s.Credit, 800);
    EXPECT_EQ(s.Balance, 49000);
    EXPECT_EQ(s.StatusNumber, "07");
    EXPECT_EQ(s.JackpotValues, (std::array<int16_t, 5>{0, 901, 801, 701, 601}));
    ASSERT_TRUE(anim().pauseRunning());

    runPause();
    EXPECT_TRUE(s.TableActive);
    EXPECT_EQ(s.Stage, 1);
    EXPECT_EQ(s.PrevStageBet, (std::array<uint8_t, 5>{0, 50, 50, 50, 50}));
    EXPECT_EQ(s.StageBet, (std::array<uint8_t, 5>{}));
    EXPECT_TRUE(ops.logo);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(dialogs.shown.empty());
}

// The betting as a table of (phase, key) -> (what is sent, the stage and rank after): each row
// sits down afresh at a table of 100 (stages of 50), reaches its phase and presses one key.
TEST_F(Rounds, EachKeyInEachPhaseOfTheBetting) {
    enum class Phase { Ready, ShortOfCredit, WaitingForCards, StageTwo, StageFour };
    struct Row {
        const char* name;
        Phase phase;
        int key;
        std::vector<std::string> sent;
        int stage;
        int rank;
    };
    using V = std::vector<std::string>;
    const std::vector<Row> rows = {
        {"a bet starts the round", Phase::Ready, 'B', V{"n:1"}, 1, 1},
        {"bet 50 likewise", Phase::Ready, vk::Insert, V{"n:1"}, 1, 1},
        {"no deal before a bet", Phase::Ready, vk::Space, V{}, 1, 1},
        {"the colokan rank before a bet", Phase::Ready, vk::Up, V{}, 1, 2},
        {"the rank wraps below 1", Phase::Ready, vk::Down, V{}, 1, 13},
        {"coin in", Phase::Ready, vk::Add, V{"v:"}, 1, 1},
        {"coin out", Phase::Ready, vk::Subtract, V{"w:50"}, 1, 1},
        // The credit below a stage: what is left is bet and the round starts with it.
        {"the last credit bet", Phase::ShortOfCredit, 'B', V{"n:1"}, 1, 1},
        {"keys wait for the cards", Phase::WaitingForCards, 'B', V{}, 1, 1},
        {"coin in waits too", Phase::WaitingForCards, vk::Add, V{}, 1, 1},
        {"stage 2 bet", Phase::StageTwo, 'B', V{"d:2"}, 2, 1},
        {"stage 2 without a bet opens all", Phase::StageTwo, vk::Space, V{"e:2"}, 2, 1},
        {"no rank once the round runs", Phase::StageTwo, vk::Up, V{}, 2, 1},
        {"no coin out once the round runs", Phase::StageTwo, vk::Subtract, V{}, 2, 1},
        {"the last stage's bet", Phase::StageFour, 'B', V{"d:4"}, 4, 1},
        {"the last stage opened", Phase::StageFour, vk::Space, V{"e:4"}, 4, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        s = game::TableState{};
        seat("100", row.phase == Phase::ShortOfCredit ? 30 : 1000);
        switch (row.phase) {
        case Phase::Ready:
        case Phase::ShortOfCredit: break;
        case Phase::WaitingForCards:
            cmd().keyDown('B');
            runDeal();
            break;
        case Phase::StageTwo: betStage(1, "12|40"); break;
        case Phase::StageFour:
            betStage(1, "12|40");
            betStage(2, "7");
            betStage(3, "20");
            break;
        }
        sent(); // what reaching the phase sent
        cmd().keyDown(row.key);
        runDeal();
        EXPECT_EQ(sent(row.sent.size()), row.sent);
        EXPECT_EQ(s.Stage, row.stage);
        EXPECT_EQ(s.ColokanRank, row.rank);
        // Whatever was asked is answered, so that the next row starts from a quiet table.
        if (!row.sent.empty() && row.sent[0][0] == 'n')
            deliver(stageCards(1, "12|40"));
        runDeal();
    }
}

TEST_F(Rounds, OpenAllAtStageTwo) {
    seat("100", 1000);
    betStage(1, "12|40");
    cmd().keyDown(vk::Space); // no stage-2 bet: stop betting
    EXPECT_TRUE(s.OpenAllCard);
    EXPECT_TRUE(s.JackpotRowsLit);
    runDeal();
    EXPECT_EQ(sent(2), (std::vector<std::string>{"n:1", "e:2"}));
    Result r;
    r.stage = "2";
    r.hidden = "5|18|19|20|33";
    r.creditMoney = "1900";
    deliver(r.text());
    runDeal();
    EXPECT_EQ(ops.visibleCells(), (std::vector<int>{11, 4, 39, 17, 18, 19, 32}));
    EXPECT_EQ(s.Round, game::RoundPhase::ResultShown);
    EXPECT_EQ(s.Credit, 950);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Rounds, JackpotWinWithDoublePay) {
    seat("100", 1000);
    for (int stage = 1; stage <= 3; ++stage)
        betStage(stage, stage == 1 ? "1|14" : (stage == 2 ? "27" : "40"));
    cmd().keyDown('B');
    runDeal();
    Result r;
    r.hand = "4";
    r.outside = "2|6";
    r.jackpots = {"900", "800", "700", "650"};
    r.newJackpot = "650";
    r.doublePay = "1";
    r.hidden = "5|18|2";
    r.creditMoney = "44902";
    r.balance = "48000";
    deliver(r.text());
    EXPECT_TRUE(s.DoublePay);
    EXPECT_EQ(s.PayoutLeft, 50 * 200 * 2);
    EXPECT_EQ(s.JackpotBeforeWin, 650);
    EXPECT_EQ(s.DimSlots, (std::array<uint8_t, 4>{0, 1, 5, 1}));
    runDeal();
    // The two cards outside the hand are dimmed.
    EXPECT_EQ(ops.boxes[1].brightness, -70);
    EXPECT_EQ(ops.boxes[5].brightness, -70);
    EXPECT_EQ(ops.boxes[0].brightness, 0);
    ASSERT_TRUE(s.WinPending);
    ASSERT_EQ(s.Payout, game::PayoutPart::Jackpot);
    EXPECT_EQ(s.PayoutLeft, 650);

    const int32_t before = s.Credit;
    runPayout(651);
    EXPECT_NE(s.Payout, game::PayoutPart::Jackpot);
    EXPECT_EQ(s.Payout, game::PayoutPart::MaxBetBonus); // a total bet of 200
    EXPECT_EQ(s.PayoutLeft, 1000);                      // four of a kind
    EXPECT_EQ(s.Credit, before + 650);
    runPayout(1001);
    EXPECT_TRUE(s.MaxBetBonusDone);
    // The paytable win, above 5000, is paid without asking.
    EXPECT_TRUE(s.CollectRequested);
    runPayout();
    EXPECT_FALSE(anim().transferRunning());
    EXPECT_FALSE(s.WinPending);
    EXPECT_FALSE(s.DoublePay);
    EXPECT_EQ(s.Credit, 22451); // the server's figure replaces the count
    EXPECT_EQ(s.Balance, 48000);
    EXPECT_EQ(s.JackpotValues[4], 650);
    EXPECT_TRUE(anim().pauseRunning());
    EXPECT_TRUE(sent(4).size() == 4); // n:, d:2, d:3, d:4 and nothing for the payout
}

struct DoubleUp : Rounds {
    // A full house (x7) on a total bet of 10 at a table of value 10, waiting for the decision.
    void winFullHouse() {
        // One bet of 10 leaves 490 credits. The full house pays 7 x 10 = 70, and 490 + 70 is the
        // 560 in the result, as this table counts one money to a credit.
        seat("10", 500);
        betStage(1, "1|14");
        cmd().keyDown(vk::Space);
        runDeal();
        Result r;
        r.hand = "5";
        r.outside = "2|4";
        r.stage = "2";
        r.hidden = "27|2|15|3|44";
        r.creditMoney = "560";
        deliver(r.text());
        runDeal();
        ASSERT_TRUE(s.WinPending);
        ASSERT_FALSE(anim().transferRunning());
        ASSERT_TRUE(cmd().decisionPhase());
        ASSERT_EQ(s.PayoutLeft, 70);
        // Takes the two commands of the round itself, so the tests that start from here see those
        // of the double-up alone.
        sent(2);
    }
};

// The double-up as a table of (phase, input) -> (phase, what is sent): each row starts from a
// won full house (70 credits) and walks the steps given.
TEST_F(DoubleUp, PhasesMoveOnlyByTheirInputs) {
    using D = game::DoublePhase;
    struct Step {
        int key;             // a key the player presses, or 0
        const char* message; // else a message from the server
        D after;
        const char* sent; // what the client sent for it; "" for nothing
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Row> rows = {
        {"staked, won, collected",
         {{'C', "", D::Staked, "f:BUDI;77;d"},
          {0, "f:5|18|19|20|33|44", D::Staked, ""},
          {'V', "", D::Staked, "g:BUDI;77;b"},
          {0, "g:w;40;640", D::Won, ""},
          {vk::Return, "", D::Settled, ""}}},
        {"staked and lost",
         {{'C', "", D::Staked, "f:BUDI;77;d"},
          {0, "f:5|18|19|20|33|44", D::Staked, ""},
          {'X', "", D::Staked, "g:BUDI;77;s"},
          {0, "g:l;40;490", D::Settled, ""}}},
        {"staked and stopped",
         {{'X', "", D::Staked, "f:BUDI;77;s"},
          {0, "f:5|18|19|20|33|44", D::Staked, ""},
          {vk::Return, "", D::Staked, "g:BUDI;77;x"},
          {0, "g:w;40;560", D::Settled, ""}}},
        {"won, staked again",
         {{'C', "", D::Staked, "f:BUDI;77;d"},
          {0, "f:5|18|19|20|33|44", D::Staked, ""},
          {'V', "", D::Staked, "g:BUDI;77;b"},
          {0, "g:w;40;640", D::Won, ""},
          {'C', "", D::Staked, "f:BUDI;77;d"}}},
        // Keys that mean nothing in a phase move nothing and send nothing.
        {"a guess before any stake", {{'Q', "", D::None, ""}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        s = game::TableState{};
        winFullHouse();
        ASSERT_EQ(s.Double, D::None);
        for (const Step& step : row.steps) {
            SCOPED_TRACE(step.key ? std::string(1, static_cast<char>(step.key)) : step.message);
            if (step.key)
                cmd().keyDown(step.key);
            else
                deliver(step.message);
            EXPECT_EQ(s.Double, step.after);
            const std::vector<std::string> out = sent();
            EXPECT_EQ(out, std::string(step.sent).empty() ? std::vector<std::string>{}
                                                          : std::vector<std::string>{step.sent});
        }
        runPayout();
        runPause();
    }
}

TEST_F(DoubleUp, WholeWinWonThenCollected) {
    winFullHouse();
    cmd().keyDown('C');
    EXPECT_EQ(sent(1), std::vector<std::string>{"f:BUDI;77;d"});
    EXPECT_EQ(s.DoubleStake, 70);
    EXPECT_TRUE(s.InputLocked);
    deliver("f:5|18|19|20|33|44");
    EXPECT_EQ(ops.doubleLayouts, 1);
    EXPECT_FALSE(s.InputLocked);
    EXPECT_EQ(s.Cards[6], 44);

    cmd().keyDown('V');
    EXPECT_EQ(sent(1), std::vector<std::string>{"g:BUDI;77;b"});
    EXPECT_EQ(s.DoubleGuess, "BIG");
    deliver("g:w;40;640");
    EXPECT_EQ(ops.boxes[0].cell, 39);
    EXPECT_EQ(ops.guess, "BIG");
    EXPECT_EQ(s.DoubleStake, 140);
    EXPECT_EQ(s.Double, game::DoublePhase::Won);
    EXPECT_EQ(s.CreditAfterRound, 640);

    // A second double on the won stake: the same steps again, from the doubled stake.
    cmd().keyDown('C');
    EXPECT_EQ(sent(1), std::vector<std::string>{"f:BUDI;77;d"});
    EXPECT_EQ(s.DoubleStake, 140);
    deliver("f:6|19|20|21|34|45");
    EXPECT_EQ(ops.doubleLayouts, 2);
    EXPECT_EQ(ops.guess, "     "); // the last guess is cleared for the new card
    cmd().keyDown('X');
    EXPECT_EQ(sent(1), std::vector<std::string>{"g:BUDI;77;s"});
    deliver("g:w;2;780");
    EXPECT_EQ(s.DoubleStake, 280);
    EXPECT_EQ(ops.guess, "SMALL");

    cmd().keyDown(vk::Return); // collect the doubled stake
    EXPECT_EQ(s.Double, game::DoublePhase::Settled);
    EXPECT_FALSE(s.doubleRunning());
    runPayout();
    EXPECT_FALSE(s.WinPending);
    EXPECT_EQ(s.Credit, 780);
    EXPECT_TRUE(anim().pauseRunning());
}

TEST_F(DoubleUp, HalfStakedAndLost) {
    winFullHouse();
    const int32_t credit = s.Credit;
    cmd().keyDown('X');
    EXPECT_EQ(sent(1), std::vector<std::string>{"f:BUDI;77;s"});
    EXPECT_EQ(s.DoubleStake, 35);
    EXPECT_EQ(s.DoubleBanked, 35);
    EXPECT_EQ(s.Credit, credit + 35);
    deliver("f:5|18|19|20|33|44");
    cmd().keyDown(vk::Space); // nothing during a guess
    cmd().keyDown('M');
    EXPECT_TRUE(sent().empty());
    cmd().keyDown(vk::Divide);
    EXPECT_EQ(sent(1), std::vector<std::string>{"g:BUDI;77;s"});
    deliver("g:l;50;525");
    EXPECT_EQ(s.DoubleStake, 0);
    EXPECT_FALSE(s.doubleRunning());
    EXPECT_FALSE(s.WinPending);
    EXPECT_EQ(s.Credit, 525);
    // A lost double-up pauses for 1.6 s: four ticks of 400 ms.
    int ticks = 0;
    while (anim().pauseRunning() && ticks < 20) {
        anim().onPostRoundPauseTick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 4);
}

TEST_F(DoubleUp, WinPlusCreditStakedThenStopped) {
    winFullHouse();
    const int32_t credit = s.Credit;
    cmd().keyDown(vk::Multiply);
    EXPECT_EQ(sent(1), std::vector<std::string>{"f:BUDI;77;b"});
    EXPECT_EQ(s.DoubleStake, 140);
    EXPECT_EQ(s.Credit, credit - 70);
    deliver("f:5|18|19|20|33|44");
    cmd().keyDown('Z');
    EXPECT_EQ(sent(1), std::vector<std::string>{"g:BUDI;77;x"});
    EXPECT_EQ(s.DoubleGuess, "");
    deliver("g:w;12;630");
    EXPECT_EQ(s.Double, game::DoublePhase::Settled);
    EXPECT_TRUE(s.Payout == game::PayoutPart::Paytable || anim().transferRunning());
    runPayout();
    EXPECT_EQ(s.Credit, 630);
}

TEST_F(DoubleUp, StakeLimits) {
    winFullHouse();
    s.PayoutLeft = 5001;
    cmd().keyDown('V'); // above 5000: no "b"
    s.PayoutLeft = 10001;
    cmd().keyDown('C');
    cmd().keyDown('X');
    s.PayoutLeft = 5000;
    s.Credit = 4999;
    cmd().keyDown('V'); // the credit cannot match the win
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(s.doubleRunning());
}

TEST_F(Rounds, CoinInAndOut) {
    seat("100", 0, 50000);
    ASSERT_FALSE(s.TableActive); // no credit: the demo runs
    ASSERT_TRUE(game->life.demoRunning());

    cmd().keyDown(vk::Add);
    EXPECT_EQ(sent(1), std::vector<std::string>{"v:"});
    EXPECT_TRUE(s.InputLocked);
    cmd().keyDown(vk::Add); // locked: ignored
    deliver("h:200;49800");
    EXPECT_EQ(s.Credit, 100);
    EXPECT_EQ(s.Balance, 49800);
    EXPECT_FALSE(s.InputLocked);
    EXPECT_TRUE(s.TableActive); // the demo ended
    EXPECT_FALSE(game->life.demoRunning());
    EXPECT_FALSE(cmd().coinWaitRunning());

    // No answer: the wait ends after seven ticks and the table goes on.
    cmd().keyDown(vk::OemPlus);
    EXPECT_EQ(sent(1), std::vector<std::string>{"v:"});
    for (int i = 0; i < 6; ++i)
        cmd().onCoinReplyWaitTick();
    EXPECT_TRUE(s.InputLocked);
    cmd().onCoinReplyWaitTick();
    EXPECT_FALSE(s.InputLocked);
    EXPECT_TRUE(s.ReplyTimedOut);
    EXPECT_EQ(s.Credit, 100);

    // Coin out to nothing: the demo starts again.
    cmd().keyDown(vk::Subtract);
    EXPECT_EQ(sent(1), std::vector<std::string>{"w:50"});
    deliver("w:50000;0");
    EXPECT_EQ(s.Credit, 0);
    EXPECT_EQ(s.Balance, 50000);
    EXPECT_FALSE(s.TableActive);
    EXPECT_TRUE(game->life.demoRunning());
}

TEST_F(Rounds, CoinRefusals) {
    seat("100", 99950, 50000);
    cmd().keyDown(vk::Add); // 100050 would pass the limit
    s.Credit = 99900;
    s.Balance = 150; // less than 100 credits of money at a unit of 2
    cmd().keyDown(vk::Add);
    s.Balance = 0;
    cmd().keyDown(vk::Add);
    EXPECT_TRUE(sent().empty());
    s.Balance = 200;
    for (int32_t credit : {INT32_MAX, INT32_MAX - 99, 99901}) {
        s.Credit = credit; // far past the limit: refused, never wrapped around
        cmd().keyDown(vk::Add);
    }
    EXPECT_TRUE(sent().empty());
    s.Credit = 99900;
    cmd().keyDown(vk::Add); // exactly 100000 afterwards goes ahead
    EXPECT_EQ(sent(1), std::vector<std::string>{"v:"});

    // No coin-out in the middle of a round.
    cmd().onCoinReplyWaitTick();
    for (int i = 0; i < 7; ++i)
        cmd().onCoinReplyWaitTick();
    s.Round = game::RoundPhase::Betting;
    cmd().keyDown(vk::Subtract);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Rounds, ResumeRoundInProgress) {
    // Bets of 20 money (10 credits) in stages 1 and 2 at a table of value 100.
    deliver(protocol::encode(protocol::RoundJoin{.table = "1207",
                                                 .cards = "12|5|40|18|7",
                                                 .bet1 = "20",
                                                 .bet2 = "20",
                                                 .bet3 = "0",
                                                 .bet4 = "0",
                                                 .colokan = "3",
                                                 .credit = "1000",
                                                 .balance = "49000",
                                                 .jackpot1 = "11",
                                                 .jackpot2 = "22",
                                                 .jackpot3 = "33",
                                                 .jackpot4 = "44",
                                                 .tableValue = "100",
                                                 .announcement = "Lanjutkan",
                                                 .status = "07"}));
    runDeal();
    EXPECT_TRUE(sent().empty()); // the stages are dealt again without asking
    EXPECT_EQ(ops.visibleCells(), (std::vector<int>{11, kBack, 39, kBack, 6, -1, -1}));
    EXPECT_EQ(s.Stage, 3);
    EXPECT_EQ(s.TableNumber, "1207");
    EXPECT_EQ(s.ColokanRank, 3);
    EXPECT_EQ(s.Credit, 500);
    EXPECT_EQ(s.Balance, 49000);
    EXPECT_EQ(s.MaxStageBet, 50);
    EXPECT_EQ(s.StageBet, (std::array<uint8_t, 5>{0, 10, 10, 0, 0}));
    EXPECT_EQ(s.JackpotValues, (std::array<int16_t, 5>{0, 11, 22, 33, 44}));
    EXPECT_EQ(s.AnnounceText, "Lanjutkan");
    EXPECT_EQ(s.StatusNumber, "07");
    EXPECT_EQ(s.Round, game::RoundPhase::CardsIn);
    EXPECT_TRUE(s.TableActive);
    EXPECT_EQ(ops.shown, 1);
    EXPECT_FALSE(conn->watchdogRunning());
}

TEST_F(Rounds, ResumeInTheDoubleUp) {
    deliver(protocol::encode(protocol::RoundResumeDouble{.table = "1207",
                                                         .cards = "1|2|3|4|5|6",
                                                         .bet1 = "20",
                                                         .bet2 = "20",
                                                         .bet3 = "20",
                                                         .bet4 = "20",
                                                         .colokan = "7",
                                                         .credit = "1000",
                                                         .balance = "49000",
                                                         .jackpot1 = "11",
                                                         .jackpot2 = "22",
                                                         .jackpot3 = "33",
                                                         .jackpot4 = "44",
                                                         .tableValue = "100",
                                                         .stake = "140",
                                                         .hand = "5",
                                                         .announcement = "Pesan}%lain",
                                                         .status = "08"}));
    EXPECT_EQ(s.Cards, (std::array<uint8_t, 7>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(s.HandCode, 5);
    EXPECT_EQ(s.Credit, 500);
    EXPECT_EQ(s.CreditAfterRound, 500);
    EXPECT_EQ(s.BalanceAfterRound, 49000);
    EXPECT_EQ(s.DoubleStake, 70);
    EXPECT_EQ(s.Stage, 4);
    EXPECT_EQ(s.PrevStage, 4);
    EXPECT_EQ(s.Double, game::DoublePhase::Staked);
    EXPECT_TRUE(s.WinPending);
    EXPECT_EQ(s.Round, game::RoundPhase::ResultShown);
    EXPECT_FALSE(s.InputLocked);
    EXPECT_EQ(s.AnnounceText, "Pesan");
    EXPECT_EQ(s.StatusNumber, "08");
    EXPECT_EQ(ops.doubleLayouts, 1);
    EXPECT_TRUE(anim().blinkRunning());
    EXPECT_FALSE(ops.logo);
    // The guess is awaited.
    cmd().keyDown('X');
    EXPECT_EQ(sent(1), std::vector<std::string>{"g:BUDI;1207;s"});
}

TEST_F(Rounds, ReplayOfAFinishedRound) {
    ASSERT_EQ(anim().dealInterval(), 110);
    deliver(protocol::encode(protocol::RoundReplay{.table = "1207",
                                                   .cards = "12|5|40|18|7|20|33",
                                                   .bet1 = "20",
                                                   .bet2 = "20",
                                                   .bet3 = "0",
                                                   .bet4 = "0",
                                                   .colokan = "3",
                                                   .creditAfter = "1600",
                                                   .balance = "49000",
                                                   .jackpot1 = "11",
                                                   .jackpot2 = "22",
                                                   .jackpot3 = "33",
                                                   .jackpot4 = "44",
                                                   .tableValue = "100",
                                                   .hand = "0",
                                                   .colokanHit = "0",
                                                   .jackpotWon = "650",
                                                   .doublePay = "0",
                                                   .spin = "0",
                                                   .creditBefore = "1000",
                                                   .announcement = "Pesan",
                                                   .status = "09"}));
    EXPECT_EQ(anim().dealInterval(), 10);
    runDeal();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(ops.visibleCells(), (std::vector<int>{11, 4, 39, 17, 6, 19, 32}));
    EXPECT_EQ(s.Stage, 3); // bets in two stages
    EXPECT_EQ(s.Credit, 800);
    EXPECT_EQ(s.StatusNumber, "09");
    EXPECT_EQ(s.PauseTicks, 4);
    EXPECT_EQ(s.Round, game::RoundPhase::ResultShown);
    EXPECT_EQ(anim().dealInterval(), 110); // the interval from before the replay
    EXPECT_EQ(s.ColokanBonusShown, 200);
    EXPECT_TRUE(anim().pauseRunning());
    int ticks = 0;
    while (anim().pauseRunning() && ticks < 20) {
        anim().onPostRoundPauseTick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 5); // 2 s after a replayed round without a win
}

TEST_F(Rounds, WatchdogResendsThenGivesUp) {
    seat("100", 1000);
    cmd().keyDown('B');
    runDeal();
    EXPECT_EQ(sent(1), std::vector<std::string>{"n:1"});
    ASSERT_TRUE(cmd().commandWatchdogRunning());
    for (int i = 0; i < 4; ++i)
        cmd().onDealResendTick();
    EXPECT_TRUE(sent().empty());
    for (int i = 0; i < 6; ++i)
        cmd().onDealResendTick();
    EXPECT_EQ(sent(6), std::vector<std::string>(6, "n:1"));
    EXPECT_TRUE(dialogs.shown.empty());
    cmd().onDealResendTick();
    EXPECT_EQ(dialogs.shown,
              std::vector<test::ShownBox>{(test::ShownBox{"Koneksi terputus", 16, "Error"})});
    EXPECT_EQ(appExit.calls, 1);
    EXPECT_TRUE(peer.waitForDisconnect());
}

// The stage cards arrive while a notice box is still open: the deal goes on behind it, so the
// command watchdog has nothing to re-send or give up on.
TEST_F(Rounds, StageCardsBehindAnOpenNoticeAreDealt) {
    seat("100", 1000);
    cmd().keyDown('B');
    runDeal();
    EXPECT_EQ(sent(1), std::vector<std::string>{"n:1"});
    bool dealtWhileOpen = false;
    dialogs.whileShown = [&](const test::ShownBox&) {
        peer.send(stageCards(1, "12|40"));
        dealtWhileOpen = test::waitUntil([&] { return s.StageAnswered[1]; }, 3000);
        runDeal();
    };
    deliver("u:Selamat bermain;");
    EXPECT_TRUE(dealtWhileOpen);
    EXPECT_EQ(ops.visibleCells(), (std::vector<int>{11, kBack, 39, -1, -1, -1, -1}));
    EXPECT_FALSE(cmd().commandWatchdogRunning());
    EXPECT_EQ(s.Stage, 2);
    EXPECT_EQ(appExit.calls, 0);
}

TEST_F(Rounds, ResentOpenAllIsSuppressedUntilSomethingElseGoesOut) {
    seat("100", 1000);
    betStage(1, "12|40");
    cmd().keyDown(vk::Space);
    runDeal();
    EXPECT_EQ(sent(2), (std::vector<std::string>{"n:1", "e:2"}));
    for (int i = 0; i < 6; ++i)
        cmd().onDealResendTick();
    EXPECT_TRUE(sent().empty()); // the same "e:2" again is dropped
    conn->onHeartbeatTick();
    cmd().onDealResendTick();
    EXPECT_EQ(sent(2), (std::vector<std::string>{"y:", "e:2"}));
}

TEST_F(Rounds, CreditRunsOutMidRound) {
    seat("100", 70);
    betStage(1, "12|40");
    EXPECT_EQ(s.Credit, 20);
    cmd().keyDown('B'); // only 20 left: the stage is dealt at once
    EXPECT_EQ(s.StageBet[2], 20);
    EXPECT_EQ(s.Credit, 0);
    runDeal();
    EXPECT_EQ(sent(2), (std::vector<std::string>{"n:1", "d:2"}));
}

TEST_F(Rounds, CreditRunsOutDuringTheFirstStage) {
    seat("100", 30);
    cmd().keyDown('N'); // "Bet 50" with 30 credits
    EXPECT_EQ(s.StageBet[1], 30);
    EXPECT_EQ(s.Credit, 0);
    EXPECT_EQ(sent(1), std::vector<std::string>{"n:1"});
    EXPECT_FALSE(anim().waitRunning());
    deliver(stageCards(1, "12|40"));
    EXPECT_TRUE(anim().waitRunning()); // the cards themselves start the deal
    runDeal();
    EXPECT_EQ(s.Stage, 2);
}

TEST_F(Rounds, StageMessagesApplyOncePerStage) {
    seat("100", 1000);
    cmd().keyDown('B');
    // The table is at stage 1, so a message for stage 2 changes nothing. The first one for stage 1
    // counts as the answer even without cards; the later one, with cards and other jackpots, is
    // ignored, which keeps a repeated reply from overwriting the stage.
    deliver(stageCards(2, "12|40")); // another stage
    EXPECT_FALSE(s.StageAnswered[1]);
    EXPECT_EQ(s.Cards[0], 0);
    deliver(stageCards(1, "")); // only the jackpots
    EXPECT_TRUE(s.StageAnswered[1]);
    EXPECT_EQ(s.JackpotValues[1], 900);
    deliver(stageCards(1, "12|40", {1, 2, 3, 4})); // a second one for the stage
    EXPECT_EQ(s.JackpotValues[1], 900);
    EXPECT_EQ(s.Cards[0], 0);
    EXPECT_EQ(appExit.calls, 0);
}

// Jackpots beyond their 16-bit field are held to it, as in the other messages; the stage's
// cards are dealt all the same.
TEST_F(Rounds, StageJackpotsBeyondTheFieldAreHeldToIt) {
    seat("100", 1000);
    cmd().keyDown('B');
    runDeal();
    deliver(stageCards(1, "12|40", {32767, 32768, 65535, 0}));
    EXPECT_EQ(s.JackpotValues, (std::array<int16_t, 5>{0, 32767, 32767, 32767, 0}));
    EXPECT_TRUE(s.StageAnswered[1]);
    runDeal();
    EXPECT_EQ(ops.visibleCells(), (std::vector<int>{11, kBack, 39, -1, -1, -1, -1}));
    EXPECT_EQ(s.Stage, 2);
}

TEST_F(Rounds, StageCardOverAKnownCardEndsTheConnection) {
    seat("100", 1000);
    betStage(1, "12|40");
    cmd().keyDown('B');
    runDeal();
    // Slot 4 is where stage 2 puts its open card, the 7. A card already there means that client
    // and server disagree, and the game ends instead of choosing one of the two.
    s.Cards[4] = 9; // the client already holds slot 4
    deliver(stageCards(2, "7"));
    EXPECT_EQ(dialogs.shown,
              std::vector<test::ShownBox>{(test::ShownBox{"Koneksi terputus", 16, "Error"})});
    EXPECT_EQ(appExit.calls, 1);
}

TEST_F(Rounds, ResultFieldsAtTheEdges) {
    seat("100", 1000);
    // The last stage's deal asked for, so that the result is taken.
    const auto lastDealAsked = [&] {
        s.Stage = 4;
        s.StageAnswered = {};
        s.Round = game::RoundPhase::CardsAsked;
        s.DealPending = true;
    };
    struct Case {
        std::string outside;
        std::array<uint8_t, 3> dim;
    };
    for (const Case& c : {Case{"3|7", {2, 6, 1}}, Case{"", {7, 7, 1}}, Case{"4", {3, 7, 1}},
                          Case{"0|9", {7, 7, 1}}}) {
        lastDealAsked();
        s.StageBet = {0, 50, 50, 50, 50};
        Result r;
        r.hand = "6";
        r.outside = c.outside;
        r.hidden = "5|18|33";
        deliver(r.text());
        EXPECT_EQ(s.DimSlots[1], c.dim[0]) << c.outside;
        EXPECT_EQ(s.DimSlots[2], c.dim[1]) << c.outside;
        EXPECT_EQ(s.Cards[1], 5);
        EXPECT_EQ(s.Cards[3], 18);
        EXPECT_EQ(s.Cards[6], 33);
        EXPECT_EQ(s.PayoutLeft, 5 * 200);
    }
    // The double-pay flag counts for jackpot hands only.
    lastDealAsked();
    Result r;
    r.hand = "6";
    r.doublePay = "1";
    deliver(r.text());
    EXPECT_FALSE(s.DoublePay);
    EXPECT_EQ(s.PayoutLeft, 1000);
    lastDealAsked();
    r.hand = "2";
    deliver(r.text());
    EXPECT_TRUE(s.DoublePay);
    EXPECT_EQ(s.PayoutLeft, 200 * 200 * 2);

    // A hand code outside the paytable is no win, and starts no spin that could never end.
    for (const char* hand : {"11", "-1", "x", "00", "10.6"}) {
        lastDealAsked();
        s.WinPending = true;
        Result bad;
        bad.hand = hand;
        bad.spin = "2";
        bad.creditMoney = "1800";
        deliver(bad.text());
        EXPECT_EQ(s.HandCode, 0) << hand;
        EXPECT_FALSE(s.SpinActive) << hand;
        EXPECT_FALSE(s.WinPending) << hand;
        EXPECT_EQ(s.Credit, 900) << hand;
        EXPECT_EQ(s.DimSlots[3], 0) << hand;
    }
}

TEST_F(Rounds, GuardsKeepInputOut) {
    seat("100", 1000);
    // One obstacle is set at a time and taken away before the next, so a refused key can be put
    // down to the guard under test. The last key, with none left, does bet, which shows that the
    // refusals left no state behind.
    input.chat = true; // an open chat window disables the table
    cmd().keyDown('B');
    EXPECT_FALSE(input.enabled);
    input.chat = false;
    input.enabled = true;
    cmd().keyDown(vk::F7); // acts right after the first guard
    EXPECT_EQ(input.strips, 1);
    conn->stopTimers(); // no heartbeat: the connection is not alive
    cmd().keyDown('B');
    conn->startHeartbeat();
    s.InputLocked = true;
    cmd().keyDown('B');
    s.InputLocked = false;
    s.AtTable = false;
    cmd().keyDown('B');
    s.AtTable = true;
    EXPECT_EQ(s.StageBet[1], 0);
    EXPECT_TRUE(sent().empty());
    cmd().keyDown('B');
    EXPECT_EQ(s.StageBet[1], 50);
    EXPECT_EQ(sent(1), std::vector<std::string>{"n:1"});
}

TEST_F(Rounds, ColokanKeysAndZone) {
    seat("100", 1000);
    cmd().keyDown(vk::Up);
    EXPECT_EQ(s.ColokanRank, 2);
    cmd().keyDown(vk::Down);
    cmd().keyDown(vk::Down);
    EXPECT_EQ(s.ColokanRank, 13); // 1 wraps to 13
    cmd().keyDown(vk::Up);
    EXPECT_EQ(s.ColokanRank, 1); // and back
    cmd().click(game::ClickTarget::RankZone, game::Button::Right);
    EXPECT_EQ(s.ColokanRank, 13);
    cmd().click(game::ClickTarget::CardBox, game::Button::Left); // a bet from the card row
    EXPECT_EQ(s.StageBet[1], 50);
    // The rank goes out with the first bet, which is why it is fixed from then on: a later change
    // would differ from what the server was told.
    EXPECT_EQ(sent(1), std::vector<std::string>{"n:13"});
    cmd().keyDown(vk::Up); // no colokan change once a bet is placed
    EXPECT_EQ(s.ColokanRank, 13);
}

TEST_F(Rounds, ShortFirstStageCannotBeDealt) {
    seat("100", 1000);
    cmd().keyDown('B');
    runDeal();
    deliver(stageCards(1, "12|40"));
    runDeal();
    // A stage-1 bet below 50 at a table of 50 or more is refused by the deal keys.
    s.Stage = 1;
    s.StageBet[1] = 20;
    s.DealPending = false;
    cmd().keyDown(vk::Space);
    EXPECT_FALSE(anim().waitRunning());
    // From the logo the refusal holds at every stage.
    s.Stage = 2;
    cmd().click(game::ClickTarget::Logo, game::Button::Right);
    EXPECT_FALSE(anim().waitRunning());
    cmd().click(game::ClickTarget::CardBox, game::Button::Right);
    EXPECT_TRUE(anim().waitRunning());
}

TEST_F(Rounds, CoinOutWithoutAnswer) {
    seat("100", 100);
    cmd().keyDown(vk::OemMinus);
    EXPECT_EQ(sent(1), std::vector<std::string>{"w:50"});
    for (int i = 0; i < 7; ++i)
        cmd().onCoinReplyWaitTick();
    EXPECT_FALSE(s.InputLocked);
    EXPECT_EQ(s.Credit, 100);
    EXPECT_TRUE(s.TableActive); // credit is left: no demo
}

namespace {
// A result at stage 4 after four full stages at a table of value 100 (total bet 200).
struct Payouts : Rounds {
    // Bets in all four stages and returns once the result has been dealt, with the first payout
    // phase still to be run. The commands sent are left in the list. A value of 10 makes the bets
    // 10 each, a total of 40.
    void playTo(const Result& r, const std::string& value = "100", int credit = 1000) {
        seat(value, credit);
        betStage(1, "1|14");
        betStage(2, "27");
        betStage(3, "40");
        cmd().keyDown('B');
        runDeal();
        deliver(r.text());
        runDeal();
    }
};
} // namespace

// The payout's parts one after the other, with what each counts into the credit: the
// automatic parts while the player has not collected, then the paytable win once collected
// (by the player, or at once for a large win or a top hand).
TEST_F(Payouts, PartsFollowEachOtherAndEachCountsItsOwnAmount) {
    using P = game::PayoutPart;
    struct Case {
        const char* name;
        const char* hand;
        const char* colokan;
        const char* value; // 100: four stages of 50, the maximum bet; 10: four of 10
        std::vector<P> parts;
        std::vector<int32_t> counted; // by each automatic part, in order
        bool waits;                   // the decision waits for the player
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"royal flush at the maximum bet", "1", "0", "100",
         {P::Jackpot, P::MaxBetBonus, P::None, P::Paytable, P::None}, {900, 2000}, false},
        {"four of a kind, small", "4", "0", "10", {P::Jackpot, P::None}, {600}, true},
        // A colokan beside a jackpot is counted after it, not over it.
        {"four of a kind and a colokan", "4", "1", "10",
         {P::Jackpot, P::Colokan, P::None}, {600, 400}, true},
        {"royal flush at the maximum bet and a colokan", "1", "1", "100",
         {P::Jackpot, P::MaxBetBonus, P::Colokan, P::None, P::Paytable, P::None},
         {900, 2000, 2000}, false},
        {"full house and a colokan", "5", "1", "10", {P::Colokan, P::None}, {400}, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s = game::TableState{};
        Result r;
        r.hand = c.hand;
        r.colokan = c.colokan;
        r.outside = "2|4";
        r.jackpots = {"900", "800", "700", "600"};
        r.newJackpot = std::string(c.hand) == "1" ? "900" : "600"; // the jackpot won
        r.hidden = "2|15|28";
        r.creditMoney = "100000";
        const bool maxBet = std::string(c.value) == "100";
        s.ColokanBonus = maxBet ? 2000 : 400; // as the paytable drawing keeps it: 10 x the bet
        playTo(r, c.value, maxBet ? 1000 : 100);
        std::vector<P> parts{s.Payout};
        std::vector<int32_t> counted{0};
        int32_t credit = s.Credit;
        for (int i = 0; i < 200000 && anim().transferRunning(); ++i) {
            anim().onPayoutStepTick();
            counted.back() += s.Credit - credit; // to the part the tick began in
            credit = s.Credit;
            if (s.Payout != parts.back()) {
                parts.push_back(s.Payout);
                counted.push_back(0);
            }
        }
        EXPECT_EQ(parts, c.parts);
        std::vector<int32_t> automatic;
        for (size_t i = 0; i < parts.size(); ++i) {
            if (parts[i] == P::Jackpot || parts[i] == P::MaxBetBonus || parts[i] == P::Colokan)
                automatic.push_back(counted[i]);
        }
        EXPECT_EQ(automatic, c.counted);
        EXPECT_EQ(cmd().decisionPhase(), c.waits);
        if (c.waits) { // collected: the paytable win, and the round ends
            cmd().keyDown(vk::Return);
            runPayout();
        }
        EXPECT_FALSE(s.WinPending);
        EXPECT_EQ(s.Credit, maxBet ? 50000 : 100000); // the server's figure in the end
        runPause();
    }
}

TEST_F(Payouts, RoyalFlushPaysJackpotBonusAndWinWithoutAsking) {
    Result r;
    r.hand = "1";
    r.outside = "2|4";
    r.jackpots = {"1500", "800", "700", "600"};
    r.newJackpot = "1500";
    r.hidden = "10|11|12";
    r.creditMoney = "200000";
    playTo(r);
    ASSERT_EQ(s.Payout, game::PayoutPart::Jackpot);
    EXPECT_EQ(s.PayoutLeft, 1500);
    runPayout(1501);
    ASSERT_EQ(s.Payout, game::PayoutPart::MaxBetBonus);
    EXPECT_EQ(s.PayoutLeft, 2000); // hand codes 1 to 3
    runPayout(2001);
    EXPECT_TRUE(s.MaxBetBonusDone);
    EXPECT_TRUE(anim().transferRunning()); // the paytable win follows at once
    runPayout();
    EXPECT_FALSE(s.WinPending);
    EXPECT_EQ(ops.turns, 0); // never waited for the player
    EXPECT_EQ(s.Credit, 100000);
}

TEST_F(Payouts, FourOfAKindSmallWinWaitsForThePlayer) {
    Result r;
    r.hand = "4";
    r.outside = "2|4";
    r.jackpots = {"900", "800", "700", "90"};
    r.newJackpot = "90";
    r.hidden = "2|15|28";
    r.creditMoney = "3000";
    playTo(r, "10", 100); // four stages of 10: a win of 50 x 40 = 2000
    ASSERT_EQ(s.Payout, game::PayoutPart::Jackpot);
    runPayout();
    EXPECT_NE(s.Payout, game::PayoutPart::MaxBetBonus); // no maximum bet at this table
    EXPECT_FALSE(anim().transferRunning());
    EXPECT_TRUE(cmd().decisionPhase());
    EXPECT_EQ(s.PayoutLeft, 2000);
    EXPECT_EQ(ops.turns, 1);
    cmd().keyDown(vk::Return);
    EXPECT_TRUE(s.Payout == game::PayoutPart::Paytable || anim().transferRunning());
    runPayout();
    EXPECT_FALSE(s.WinPending);
    EXPECT_EQ(s.Credit, 3000);
}

TEST_F(Payouts, FourOfAKindLargeWinPaysThrough) {
    Result r;
    r.hand = "4";
    r.outside = "2|4";
    r.jackpots = {"900", "800", "700", "600"};
    r.newJackpot = "600";
    r.hidden = "2|15|28";
    r.creditMoney = "30000";
    seat("100", 1000);
    betStage(1, "1|14");
    betStage(2, "27");
    // The third stage takes the last 10 credits and the fourth key finds none, so StageBet[4]
    // stays 0. The total is 50 + 50 + 10 = 110 and the win 50 x 110 = 5500, just above 5000.
    s.Credit = 10; // the last stages can only be bet partly: 50, 50, 10, 10
    cmd().keyDown('B');
    runDeal();
    deliver(stageCards(3, "40"));
    runDeal();
    cmd().keyDown('B');
    runDeal();
    deliver(r.text());
    runDeal();
    EXPECT_EQ(s.StageBet, (std::array<uint8_t, 5>{0, 50, 50, 10, 0}));
    runPayout(); // jackpot, then 50 x 110 = 5500 without asking
    EXPECT_FALSE(s.WinPending);
    EXPECT_EQ(ops.turns, 0);
}

TEST_F(Payouts, ColokanBonusFirstThenTheDecision) {
    Result r;
    r.hand = "5";
    r.outside = "2|4";
    r.colokan = "1";
    r.hidden = "2|15|28";
    r.creditMoney = "2800";
    seat("10", 100);
    betStage(1, "1|14");
    cmd().keyDown(vk::Space);
    runDeal();
    r.stage = "2";
    r.hidden = "2|15|28|3|4";
    // The paytable drawing keeps the colokan bonus, 10 x the total bet.
    s.ColokanBonus = 100;
    deliver(r.text());
    runDeal();
    ASSERT_EQ(s.Payout, game::PayoutPart::Colokan);
    EXPECT_EQ(s.PayoutLeft, 100);
    const int32_t before = s.Credit;
    runPayout();
    EXPECT_EQ(s.Credit, before + 100);
    EXPECT_TRUE(cmd().decisionPhase());
    EXPECT_EQ(s.PayoutLeft, 70); // the full house itself waits
}

TEST_F(Payouts, SpinFromRowSixToRowTwo) {
    s.JackpotBeforeWin = 4321; // from a jackpot of an earlier round
    Result r;
    r.hand = "6";
    r.outside = "2|4";
    r.spin = "2";
    r.hidden = "2|15|28";
    r.creditMoney = "60000";
    playTo(r);
    ASSERT_TRUE(s.SpinActive);
    EXPECT_EQ(ops.spinDisplays, 1);
    EXPECT_EQ(s.SpinRow, 11);
    std::vector<int> rows;
    int ticks = 0;
    while (s.SpinActive && ticks < 100) {
        anim().onBlinkTick();
        rows.push_back(s.SpinRow);
        ++ticks;
    }
    // Once round through rows 10 to 1, then down to row 6 where the spin stops.
    EXPECT_EQ(rows, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 10, 9, 8, 7, 6, 6}));
    EXPECT_EQ(s.HandCode, 2);
    EXPECT_TRUE(s.PaytableBoosted);
    EXPECT_EQ(paytable.HandMultipliers[2], 205);
    EXPECT_EQ(paytable.HandMultipliers[6], 0);
    EXPECT_EQ(s.PayoutLeft, 205 * 200);
    EXPECT_EQ(screen.highlights, 1);
    EXPECT_EQ(ops.turns, 1);
    cmd().keyDown(vk::Return);
    runPayout();
    EXPECT_FALSE(s.WinPending);
    EXPECT_EQ(paytable.HandMultipliers, game::kStandardMultipliers); // the next round pays as usual
    // No jackpot was won: the rows show the result's values, none left from an earlier round.
    EXPECT_EQ(s.JackpotValues, (std::array<int16_t, 5>{0, 901, 801, 701, 601}));
}

TEST_F(Rounds, DemoCycleOfElevenTicks) {
    seat("100", 0);
    ASSERT_TRUE(game->life.demoRunning());
    std::vector<int> shown;
    for (int tick = 0; tick < 11; ++tick) {
        game->life.onDemoAnimationTick();
        int visible = 0;
        for (const auto& b : ops.boxes)
            visible += b.visible;
        shown.push_back(visible);
        if (tick < 4) {
            EXPECT_TRUE(ops.logo) << tick;
        }
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(game->life.DemoStep, 0); // the next tick starts over with the logo
    EXPECT_EQ(ops.boxes[0].cell, 53);  // red joker
    EXPECT_EQ(ops.boxes[1].cell, 54);  // back
    EXPECT_EQ(ops.boxes[6].cell, 51);  // king of clubs
}

TEST_F(Rounds, LeavingTheTable) {
    seat("100", 500);
    dialogs.answers = {shell::box::IdNo};
    game->life.mnTinggalMeja();
    game->life.mnTinggalMeja(); // Yes, but credit is left
    s.Credit = 0;
    s.Round = game::RoundPhase::Betting;
    game->life.mnTinggalMeja();
    EXPECT_EQ(dialogs.shown,
              (std::vector<test::ShownBox>{
                  {"Apakah Anda yakin ingin menutup program ini ?", 36, "Konfirmasi"},
                  {"Apakah Anda yakin ingin menutup program ini ?", 36, "Konfirmasi"},
                  {"Credit masih ada, cancel credit terlebih dahulu", 16, "Error"},
                  {"Apakah Anda yakin ingin menutup program ini ?", 36, "Konfirmasi"},
                  {"Logout tidak diperbolehkan, buka semua kartu terlebih dahulu", 16, "Error"}}));
    EXPECT_TRUE(sent().empty());
    s.Round = game::RoundPhase::Ready;
    game->life.mnTinggalMeja();
    EXPECT_EQ(sent(1), std::vector<std::string>{"m:77;BUDI"});
    EXPECT_FALSE(s.InputLocked);
}

TEST_F(Rounds, BonusCreditNoticeAfterTheResult) {
    seat("100", 1000);
    betStage(1, "1|14");
    cmd().keyDown(vk::Space);
    runDeal();
    Result r;
    r.stage = "2";
    r.hidden = "5|18|19|20|33";
    r.creditMoney = "1900";
    r.bonus = "1500";
    deliver(r.text());
    ASSERT_TRUE(game->life.bonusNoticePending());
    game->life.onBonusNoticeTick();
    EXPECT_FALSE(game->life.bonusNoticePending());
    EXPECT_EQ(dialogs.shown, std::vector<test::ShownBox>{(test::ShownBox{
                                 "Anda mendapatkan infiniti credit sebesar 1,500c", 64, ""})});
    EXPECT_EQ(ops.bonusWindows, 1);
}

TEST_F(Rounds, CardStyleDuringTheDemoRedealsIt) {
    seat("100", 0);
    ASSERT_FALSE(s.TableActive);
    const int layoutsBefore = ops.layouts;
    game->life.SetCardStyle(1);
    EXPECT_EQ(options.CardStyle, 1);
    EXPECT_GT(ops.layouts, layoutsBefore); // the demo starts over with the other pictures
    // At a ready table the style only changes the next deal's pictures.
    seat("100", 500);
    const int layouts = ops.layouts;
    game->life.SetCardStyle(0);
    EXPECT_EQ(options.CardStyle, 0);
    EXPECT_EQ(ops.layouts, layouts);
}
