/*
 * Checks the table of special-result keys from three sides: by index, by the character the server
 * sends, and by the textual kind code. The table is shared state that InitJackpotKeys fills, so
 * the tests that read it call that first and can run alone or in any order.
 */
#include "client/game/jackpot_keys.h"
#include "protocol/table_list.h"

#include <gtest/gtest.h>

using namespace mv::game;

TEST(JackpotKeys, FortyEightEntriesInBlocksOfFour) {
    InitJackpotKeys();
    const JackpotKeyTable& k = JackpotKeys();
    EXPECT_EQ(k[1], "ROYAL");
    EXPECT_EQ(k[3], "ROYAL");
    EXPECT_EQ(k[4], "ROYALf");
    EXPECT_EQ(k[5], "5K");
    EXPECT_EQ(k[16], "4Kf");
    EXPECT_EQ(k[17], "mROYAL");
    EXPECT_EQ(k[24], "m5Kf");
    EXPECT_EQ(k[33], "jpROYAL");
    EXPECT_EQ(k[44], "jpSTRf");
    EXPECT_EQ(k[45], "jp4K");
    EXPECT_EQ(k[48], "jp4Kf");
    // A character code is the table index plus 100: 122 gives entry 22, in the block that ends
    // with m5Kf at 24. Codes 100 and 149 lie just outside entries 1 to 48 and give an empty key.
    EXPECT_EQ(jackpotKeyForChar(101), "ROYAL");
    EXPECT_EQ(jackpotKeyForChar(148), "jp4Kf");
    EXPECT_EQ(jackpotKeyForChar(122), "m5K");
    EXPECT_EQ(jackpotKeyForChar(100), "");
    EXPECT_EQ(jackpotKeyForChar(149), "");
    EXPECT_EQ(jackpotKeyForChar(0), "");
}

// The character the server writes for each special result reads back as that result's key.
TEST(JackpotKeys, EverySpecialCharacterTheServerWritesReadsBack) {
    using mv::protocol::specialChar;
    using mv::protocol::SpecialKind;
    InitJackpotKeys();
    const char* const stems[] = {"", "ROYAL", "5K", "STR", "4K"};
    for (int row = 1; row <= 4; ++row) {
        for (const auto& [kind, prefix] :
             {std::pair{SpecialKind::Plain, ""}, std::pair{SpecialKind::Pure, "m"},
              std::pair{SpecialKind::Jackpot, "jp"}}) {
            const std::string key = std::string(prefix) + stems[row];
            // Codes above 127 are negative where char is signed, so the cast comes before the
            // lookup; 145 would otherwise arrive as -111.
            EXPECT_EQ(jackpotKeyForChar(static_cast<unsigned char>(specialChar(row, kind))), key)
                << row;
            EXPECT_EQ(jackpotKeyForChar(static_cast<unsigned char>(specialChar(row, kind, 3))),
                      key + "f")
                << row;
        }
    }
    EXPECT_EQ(static_cast<unsigned char>(specialChar(1, SpecialKind::Plain)),
              mv::protocol::kSpecialFirst);
    EXPECT_EQ(static_cast<unsigned char>(specialChar(4, SpecialKind::Jackpot, 3)),
              mv::protocol::kSpecialLast);
}

TEST(JackpotKeys, KindCodeToKey) {
    struct Case {
        const char* code;
        const char* key;
    };
    // The last character survives only as f, a leading lower-case j becomes jp, and NJ or nj
    // becomes m. So NJSFf turns into m, STR and f, while J4Kx with its capital J only drops the x.
    for (const Case& c :
         {Case{.code = "RFx", .key = "ROYAL"}, Case{.code = "SFf", .key = "STRf"},
          Case{.code = "jRFx", .key = "jpROYAL"}, Case{.code = "NJSFf", .key = "mSTRf"},
          Case{.code = "5Kx", .key = "5K"}, Case{.code = "j4Kf", .key = "jp4Kf"},
          Case{.code = "NJ5Kx", .key = "m5K"}, Case{.code = "nj4Kx", .key = "m4K"},
          Case{.code = "NJ4K1", .key = "m4K"}, Case{.code = "J4Kx", .key = "J4K"},
          Case{.code = "rfx", .key = "ROYAL"}, Case{.code = "jSFx", .key = "jpSTR"},
          Case{.code = "NJRFf", .key = "mROYALf"}, Case{.code = "", .key = ""},
          Case{.code = "f", .key = "f"}, Case{.code = "x", .key = ""}}) {
        EXPECT_EQ(kindCodeToKey(c.code), c.key) << c.code;
    }
}
