/*
 * Pins the card numbering, 13 to a suit from 1 with the jokers at 53 and 54, and the unbroken
 * numbering of the tables.
 */
#include "protocol/cards.h"
#include "protocol/game_facts.h"

#include <gtest/gtest.h>

using namespace mv::protocol;

TEST(Cards, Codes) {
    EXPECT_EQ(suitOf(13), Suit::Spades);
    EXPECT_EQ(rankOf(13), 13); // king of spades
    EXPECT_EQ(suitOf(14), Suit::Hearts);
    EXPECT_EQ(rankOf(14), 1); // ace of hearts
    EXPECT_EQ(suitOf(52), Suit::Clubs);
    EXPECT_EQ(rankOf(52), 13);
    EXPECT_TRUE(isJoker(53));
    EXPECT_TRUE(isJoker(54));
    EXPECT_FALSE(isCard(0));
    EXPECT_FALSE(isCard(55));
    EXPECT_EQ(cellOf(1), 0);
}

TEST(TableClasses, NumbersFollowOneAnotherWithoutGaps) {
    int next = 1;
    for (const TableClass& c : kTableClasses) {
        EXPECT_EQ(c.firstTable, next) << c.caption;
        EXPECT_GE(c.lastTable, c.firstTable) << c.caption;
        // A gap or overlap fails at the following class; ending on 601 means the classes cover 1
        // to 600.
        next = c.lastTable + 1;
    }
    EXPECT_EQ(next, 601);
}
