#include "client/game/jackpot_keys.h"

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
    EXPECT_EQ(jackpotKeyForChar(101), "ROYAL");
    EXPECT_EQ(jackpotKeyForChar(148), "jp4Kf");
    EXPECT_EQ(jackpotKeyForChar(122), "m5K");
    EXPECT_EQ(jackpotKeyForChar(100), "");
    EXPECT_EQ(jackpotKeyForChar(149), "");
    EXPECT_EQ(jackpotKeyForChar(0), "");
}

TEST(JackpotKeys, KindCodeToKey) {
    struct Case {
        const char* code;
        const char* key;
    };
    for (const Case& c : {Case{"RFx", "ROYAL"}, Case{"SFf", "STRf"}, Case{"jRFx", "jpROYAL"},
                          Case{"NJSFf", "mSTRf"}, Case{"5Kx", "5K"}, Case{"j4Kf", "jp4Kf"},
                          Case{"NJ5Kx", "m5K"}, Case{"nj4Kx", "m4K"}, Case{"NJ4K1", "m4K"},
                          Case{"J4Kx", "J4K"}, Case{"rfx", "ROYAL"}, Case{"jSFx", "jpSTR"},
                          Case{"NJRFf", "mROYALf"}, Case{"", ""}, Case{"f", "f"}, Case{"x", ""}}) {
        EXPECT_EQ(kindCodeToKey(c.code), c.key) << c.code;
    }
}
