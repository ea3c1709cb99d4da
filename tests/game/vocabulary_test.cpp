/*
 * Pins down how a table's value text becomes a credit unit and a maximum stage bet, and what
 * InitPaytable resets or keeps. The credit tests compare against literal numbers, then against the
 * protocol's table classes. The paytable test calls InitPaytable three times on one state, so each
 * call starts from what the previous one left and their order matters.
 */
#include "client/game/credit.h"
#include "client/game/paytable.h"
#include "protocol/game_facts.h"

#include <gtest/gtest.h>

using namespace mv::game;

TEST(CreditUnit, ByTableValue) {
    struct Case {
        const char* value;
        double unit;
        int maxBet;
    };
    // In these rows the unit is the value over 50, never below 1: 75 gives 1.5, while 25 gives 1.
    // The bet limit is the value capped at 50, and empty or non-numeric text gives 0.
    for (const Case& c :
         {Case{.value = "500", .unit = 10, .maxBet = 50},
          Case{.value = "250", .unit = 5, .maxBet = 50},
          Case{.value = "100", .unit = 2, .maxBet = 50},
          Case{.value = "75", .unit = 1.5, .maxBet = 50},
          Case{.value = "50", .unit = 1, .maxBet = 50},
          Case{.value = "25", .unit = 1, .maxBet = 25},
          Case{.value = "20", .unit = 1, .maxBet = 20},
          Case{.value = "10", .unit = 1, .maxBet = 10}, Case{.value = "", .unit = 1, .maxBet = 0},
          Case{.value = "abc", .unit = 1, .maxBet = 0}}) {
        EXPECT_DOUBLE_EQ(CreditUnitOf(c.value), c.unit) << c.value;
        EXPECT_EQ(maxStageBetOf(c.value), c.maxBet) << c.value;
    }
}

// The server counts money per credit by the same rule the client reads from a table's value.
TEST(CreditUnit, AgreesWithTheTableClassesBothProgramsHold) {
    for (const mv::protocol::TableClass& c : mv::protocol::kTableClasses) {
        const std::string value(c.tableClass);
        EXPECT_DOUBLE_EQ(CreditUnitOf(value), mv::protocol::wholeCreditUnitOf(c.value)) << value;
        EXPECT_EQ(maxStageBetOf(value), mv::protocol::maxStageBetOf(c.value)) << value;
    }
}

TEST(Paytable, GameStartRestoresAndKeepsWhatAResumeSet) {
    TableState s;
    Paytable p;
    p.HandMultipliers[6] = 0; // a spin moved it
    p.HandMultipliers[2] = 205;
    s.TableNumber = "1207";
    s.JackpotValues = {0, 1, 2, 3, 4};
    s.ColokanRank = 9;
    s.StageBet = {0, 10, 10, 0, 0};
    s.Stage = 3;
    const ChosenTable chosen{"77", {0, 900, 800, 700, 600}};

    // Passed by reference, because the call uses up the flag: it must come back false.
    bool resumeSeat = true;
    InitPaytable(s, p, chosen, resumeSeat);
    EXPECT_EQ(s.TableNumber, "1207");
    EXPECT_EQ(s.JackpotValues, (std::array<int16_t, 5>{0, 1, 2, 3, 4}));
    EXPECT_EQ(s.ColokanRank, 1);
    EXPECT_FALSE(resumeSeat);
    EXPECT_EQ(p.HandMultipliers, kStandardMultipliers);
    EXPECT_EQ(s.StageBet, (std::array<uint8_t, 5>{}));
    EXPECT_EQ(s.Stage, 1);

    // resumeSeat is already false here, so ResumeRound alone must preserve both the rank and the
    // table number.
    s.ColokanRank = 9;
    s.ResumeRound = true;
    InitPaytable(s, p, chosen, resumeSeat);
    EXPECT_EQ(s.ColokanRank, 9);
    EXPECT_EQ(s.TableNumber, "1207");
    EXPECT_FALSE(s.ResumeRound);

    // With both flags now cleared, the chosen table's number and jackpots replace the kept ones.
    InitPaytable(s, p, chosen, resumeSeat);
    EXPECT_EQ(s.TableNumber, "77");
    EXPECT_EQ(s.JackpotValues, chosen.jackpots);
    EXPECT_EQ(p.HandNames[9], " 2 PAIR (10)");
    EXPECT_EQ(p.JackpotHandNames[4], "24 OF A KIND");
    EXPECT_EQ(historyHandName(9), "TWO PAIR");
}
