#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The two history replies: the player's past rounds ("his:") and a table's special results
// ("c:"). Fields are viewed in the message they came in.
namespace mv::protocol {

// One past round, fields in wire order.
struct HistoryRecord {
    std::string_view time;
    std::string_view table;
    std::string_view bet;
    std::string_view win;
    std::string_view creditBefore;
    std::string_view creditAfter;
    std::string_view cards;  // seven card codes joined by '|'
    std::string_view result; // "hand", "hand|1" (pure), "hand|1|Jhand" (jackpot)
};
inline constexpr size_t kHistoryFields = 8;

// The result code of a round: the hand's row, "|1" when pure, and "|J" + row after it when the
// round won the row's jackpot (the code then ends in the row).
std::string historyResultCode(int row, bool pure, bool jackpot);

// "his:" + records joined by '*', fields by ';'.
std::string encodeHistory(const std::vector<HistoryRecord>& records);
// The records of the text after "his:"; fields a record lacks are empty, and records beyond
// maxRecords are dropped.
std::vector<HistoryRecord> decodeHistory(std::string_view body, size_t maxRecords);

// One special result of a table.
struct SpecialRecord {
    std::string_view time;
    std::string_view kind; // prefix ("", "j", "NJ"), hand ("RF", "5K", "SF", "4K"), 'f' or 'x'
    std::string_view player;
    std::string_view bet;
    std::string_view score;
    std::string_view cards; // seven card codes joined by '|'
};
inline constexpr size_t kMaxSpecialRecords = 1000;

// The parts of a special result's kind: the hands of rows 1..4, the jackpot's and the pure
// hand's prefixes, and the endings.
inline constexpr std::array<std::string_view, 5> kSpecialHands = {"", "RF", "5K", "SF", "4K"};
inline constexpr std::string_view kSpecialJackpot = "j";
inline constexpr std::string_view kSpecialPure = "NJ";
inline constexpr char kSpecialFlagged = 'f';
inline constexpr char kSpecialUnflagged = 'x';
// The kind of a special result in row 1..4, as the stand-in server writes it: never flagged.
inline std::string specialKind(int row, bool pure, bool jackpot) {
    std::string kind(jackpot ? kSpecialJackpot : (pure ? kSpecialPure : std::string_view{}));
    kind += kSpecialHands[static_cast<size_t>(row)];
    kind += kSpecialUnflagged;
    return kind;
}

// "c:" + records joined by ';', fields by '#'.
std::string encodeSpecials(const std::vector<SpecialRecord>& records);
// The records of the text after "c:"; empty records are skipped, fields a record lacks are
// empty, and at most kMaxSpecialRecords are taken.
std::vector<SpecialRecord> decodeSpecials(std::string_view body);

// Seven card codes from "a|b|c|...": each read as a decimal number; missing or unreadable
// codes are 0 (no card).
std::array<int, 7> cardCodes(std::string_view joined);

} // namespace mv::protocol
