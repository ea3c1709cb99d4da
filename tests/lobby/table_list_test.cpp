#include "client/game/jackpot_keys.h"
#include "client/lobby/table_list.h"
#include "tests/lobby/lobby_records.h"

#include <gtest/gtest.h>

using namespace mv::lobby;
using mv::test::lobbyRecord;
using mv::test::seated;

TEST(TableList, RecordsOfTheGrammar) {
    mv::game::InitJackpotKeys();
    const std::string body = lobbyRecord(12, "", {1000, 900, 300, 250}, "/") +
                             lobbyRecord(300, seated(7, "RAJA"), {32767, 0, 1, 2}, "\x65/\x91") +
                             lobbyRecord(600, "", {5, 6, 7, 8}, " ");
    std::vector<TableEntry> entries;
    ASSERT_TRUE(parseTableList(body, entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Number, "12");
    EXPECT_EQ(entries[0].Player, "");
    EXPECT_EQ(entries[0].Jackpot, (std::array<int16_t, 5>{0, 1000, 900, 300, 250}));
    EXPECT_EQ(entries[1].Number, "300");
    EXPECT_EQ(entries[1].Player, "RAJA");
    EXPECT_EQ(entries[1].PlayerStatus, 7);
    EXPECT_EQ(entries[1].Jackpot[1], 32767);
    EXPECT_EQ(entries[1].Specials, "\x65/\x91");
    EXPECT_EQ(entries[2].Number, "600");

    // The same list object read again, shorter: nothing of the first list shows through.
    mv::protocol::TableList list;
    ASSERT_TRUE(list.parse(body));
    ASSERT_TRUE(list.parse(lobbyRecord(7, seated(1, "DEWI"), {4, 3, 2, 1}, "/")));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.number(0), 7);
    EXPECT_EQ(list.player(0), "DEWI");
    EXPECT_EQ(list.specials(0), "/");
    EXPECT_EQ(list.jackpot(0, 4), 1);
}

TEST(TableList, BrokenRecordsEndTheList) {
    const std::string good = lobbyRecord(12, "", {1, 2, 3, 4}, "/");
    struct Case {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"length beyond the body", good + std::string("\x30\x00\x05;", 4)},
        {"no separator after the player", good + std::string(1, '\x0c') + std::string(12, 'x')},
        {"too short for the jackpots", good + std::string("\x05\x00\x01;ab", 6)},
        {"jackpot beyond 16 bits", good + lobbyRecord(5, "", {40000, 1, 1, 1}, "/")},
        {"second jackpot beyond 15 bits", good + lobbyRecord(5, "", {1, 32768, 1, 1}, "/")},
        {"third jackpot beyond 15 bits", good + lobbyRecord(5, "", {1, 1, 0xFFFF, 1}, "/")},
        {"fourth jackpot beyond 15 bits",
         good + lobbyRecord(5, seated(1, "AB"), {1, 1, 1, 32768}, "/")},
        // number 5, a player part of one character, ';', four jackpots, '/'
        {"player part of one character",
         good + std::string("\x0d\x00\x05x;\x00\x01\x00\x01\x00\x01\x00\x01/", 14)},
        {"zero length", good + std::string(1, '\0')},
    };
    for (const Case& c : cases) {
        std::vector<TableEntry> entries;
        EXPECT_FALSE(parseTableList(c.body, entries)) << c.name;
        ASSERT_EQ(entries.size(), 1u) << c.name;
        EXPECT_EQ(entries[0].Number, "12");
    }
}

TEST(TableList, SpecialsColumnAndItsColours) {
    mv::game::InitJackpotKeys();
    // Two royal flushes, a separator and a jackpot four of a kind.
    const std::string column = specialsColumn("\x65\x65/\x91");
    EXPECT_EQ(column, " ROYAL ROYAL  / jp4K ");
    const std::vector<ColourRun> runs = specialsColourRuns(column);
    std::string red;
    for (const ColourRun& r : runs) {
        if (r.red)
            red += "[" + column.substr(r.from, r.length) + "]";
    }
    EXPECT_EQ(red, "[ROYAL][ROYAL]");

    // Pure and jackpot straight flushes and fives of a kind are red too; four of a kind never.
    const std::string mixed = specialsColumn("\x80\x89\x79/\x71\x75");
    EXPECT_EQ(mixed, " mSTRf jp5K m5K  / 4K mROYAL ");
    red.clear();
    for (const ColourRun& r : specialsColourRuns(mixed)) {
        if (r.red)
            red += "[" + mixed.substr(r.from, r.length) + "]";
    }
    EXPECT_EQ(red, "[mSTRf][jp5K][m5K][mROYAL]");

    // Only the first two groups are shown; a missing second group is empty.
    EXPECT_EQ(specialsColumn("\x65/\x69/\x6d"), " ROYAL  / 5K ");
    EXPECT_EQ(specialsColumn("\x65"), " ROYAL  / ");
    EXPECT_EQ(specialsColumn(" "), "  / ");
    EXPECT_EQ(specialsText("\x01\x65/"), "ROYAL /"); // characters without a key are left out
    EXPECT_EQ(specialsAdvance('m'), 11);
    EXPECT_EQ(specialsAdvance('/'), 3);
    EXPECT_EQ(specialsAdvance('x'), 6);
}

// The separator after the player part is found many bytes at a time where the body has them,
// one at a time near its end: a name of every length, with the record at every distance from
// the end of the body and a ';' among the jackpots' bytes that follow, reads the same.
TEST(TableList, EveryNameLengthAtEveryDistanceFromTheEnd) {
    const std::string lettersAndDigits = "ABCDEFGHIJKLMNOPQRST";
    for (size_t nameLength = 0; nameLength <= 20; ++nameLength) {
        const std::string name = lettersAndDigits.substr(0, nameLength);
        const std::string player = name.empty() ? std::string() : seated(9, name);
        // 0x3B3B: both bytes of the first jackpot are ';'.
        const std::string record = lobbyRecord(77, player, {0x3B3B, 2, 3, 4}, "/");
        for (size_t tail = 0; tail <= 17; ++tail) {
            SCOPED_TRACE("name of " + std::to_string(nameLength) + ", tail " +
                         std::to_string(tail));
            const std::string after =
                tail == 0 ? std::string()
                          : lobbyRecord(5, "", {1, 1, 1, 1}, std::string(tail, '/'));
            mv::protocol::TableList list;
            ASSERT_TRUE(list.parse(lobbyRecord(4, "", {1, 1, 1, 1}, "/") + record + after));
            ASSERT_EQ(list.size(), tail == 0 ? 2u : 3u);
            EXPECT_EQ(list.number(1), 77);
            EXPECT_EQ(list.player(1), name);
            EXPECT_EQ(list.playerStatus(1), name.empty() ? 0 : 9);
            EXPECT_EQ(list.jackpot(1, 1), 0x3B3B);
            EXPECT_EQ(list.jackpot(1, 4), 4);
            EXPECT_EQ(list.specials(1), "/");
            // Cut short before its ';' and jackpots, the record is broken wherever it stands.
            const std::string cut = record.substr(0, 3 + player.size());
            std::string shortened = cut;
            shortened[0] = static_cast<char>(cut.size() - 1);
            EXPECT_FALSE(list.parse(lobbyRecord(4, "", {1, 1, 1, 1}, "/") + shortened + after));
            EXPECT_EQ(list.size(), 1u);
        }
    }
}
