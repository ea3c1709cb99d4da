#pragma once

#include "protocol/account_rules.h"
#include "protocol/game_facts.h"
#include "protocol/message.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

// Small pieces the request handlers share.
namespace mv::server {

inline constexpr int kJackpotCap = 32767;
using protocol::kCoinInCredits;
using protocol::kCreditLimit;
using protocol::kDoubleBigStakeLimit;
using protocol::kDoubleStakeLimit;
// Infiniti credit: every round's total bet, in money, counts; each kBonusEvery money bet
// earns kBonusAward of it, given by the house.
inline constexpr int64_t kBonusEvery = 10000;
inline constexpr int64_t kBonusAward = 100;
inline constexpr int64_t kMostAtRisk =
    std::max<int64_t>(kDoubleStakeLimit, 2 * int64_t{kDoubleBigStakeLimit});
// A player's chat line is kept as long as the chat window's box takes; the operator's may be
// longer.
inline constexpr size_t kChatLineMost = protocol::kChatLineMost;
inline constexpr size_t kOperatorLineMost = 500;

// A status number as the client draws it: two digits.
inline std::string twoDigits(int v) {
    return (v < 10 ? "0" : "") + protocol::number(v);
}

inline bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A request field without the blanks around it.
inline std::string trimmed(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return std::string(s);
}

// The digits of a text, in order: a phone number however it was typed.
inline std::string digitsOf(std::string_view s) {
    std::string out;
    for (const char c : s) {
        if (c >= '0' && c <= '9')
            out.push_back(c);
    }
    return out;
}

inline bool isControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 32 || u == 127;
}

// A byte of text that may be shown on the operator's terminal: no C0, DEL or C1 control.
inline bool printable(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 32 && (u < 127 || u >= 160);
}

// A new password must be one a player can type into the login window (at most ten
// characters) and mix letters with digits, as the client asks; ';' would split its request.
inline bool acceptablePassword(std::string_view p) {
    if (p.size() < protocol::kPasswordLeast || p.size() > protocol::kPasswordMost)
        return false;
    return std::none_of(p.begin(), p.end(), [](char c) { return c == ';' || isControl(c); }) &&
           protocol::mixesDigitsAndOthers(p);
}

// A whole number from a request field, or the fallback.
inline int wholeField(std::string_view f, int fallback) {
    const std::optional<int64_t> v = protocol::fieldWhole(f);
    return v && *v >= INT32_MIN && *v <= INT32_MAX ? static_cast<int>(*v) : fallback;
}

// Card codes joined by '|'.
template <typename Cards> std::string cardList(const Cards& cards, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i)
            out.push_back('|');
        out += protocol::number(cards[i]);
    }
    return out;
}

} // namespace mv::server
