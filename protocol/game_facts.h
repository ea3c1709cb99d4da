#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The facts of the game that both programs hold alike.
namespace mv::protocol {

// What a client and the server agree on unless told otherwise.
inline constexpr std::string_view kDefaultProtocolKey = "q#47]!%";
inline constexpr uint16_t kDefaultPort = 8989;
// The version the client announces at login.
inline constexpr std::string_view kClientVersion = "31";

// Hand codes 1..10 are the paytable rows (royal flush, five of a kind, straight flush, four of
// a kind, full house, flush, straight, three of a kind, two pair of tens or better, a pair of
// aces); 1..4 are the jackpot hands. A row pays its multiplier times the total bet.
inline constexpr int kRows = 10;
inline constexpr int kJackpotRows = 4;
inline constexpr std::array<int32_t, kRows + 1> kStandardMultipliers = {0, 400, 200, 100, 50, 7,
                                                                        5, 3,   2,   1,   1};

// The six classes of tables, as the lobby's tabs show them: the class text the client sends
// and that becomes the table's value, and the numbers of the tables in the class.
struct TableClass {
    std::string_view caption;
    std::string_view tableClass;
    int value;
    int firstTable, lastTable;
};
inline constexpr std::array<TableClass, 6> kTableClasses = {{
    {"1-50=X10", "500", 500, 1, 50},
    {"51-100=X5", "250", 250, 51, 100},
    {"101-180=X2", "100", 100, 101, 180},
    {"181-350=50c", "50", 50, 181, 350},
    {"351-480=25c", "25", 25, 351, 480},
    {"481-600=10c", "10", 10, 481, 600},
}};

// A coin in brings this many credits to the table, which holds at most kCreditLimit.
inline constexpr int kCoinInCredits = 100;
inline constexpr int32_t kCreditLimit = 100000;
// The double-up takes wins up to these many credits: "d" and "s" the first, "b" (which stakes
// as much again from the credit) the second.
inline constexpr int32_t kDoubleStakeLimit = 10000;
inline constexpr int32_t kDoubleBigStakeLimit = 5000;
// The longest chat line a player sends.
inline constexpr int kChatLineMost = 150;

// The largest bet of one stage, in credits.
inline constexpr int kMaxStageBet = 50;
// The largest bet of one stage at a table of this value: the value, at most 50 credits.
constexpr int maxStageBetOf(int value) {
    return value > kMaxStageBet ? kMaxStageBet : value;
}
// Money per credit at a table of this whole value: value / 50 above 50, else 1.
constexpr int wholeCreditUnitOf(int value) {
    return value > kMaxStageBet ? value / kMaxStageBet : 1;
}

} // namespace mv::protocol
