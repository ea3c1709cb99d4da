#pragma once

#include <cstdint>
#include <string_view>

// What a player's account requests must hold: the client's windows check it before sending and
// the server checks it again on arrival.
namespace mv::protocol {

// A password is 6 to 10 characters (what the login window takes) mixing digits with others.
inline constexpr int kPasswordLeast = 6;
inline constexpr int kPasswordMost = 10;
constexpr bool mixesDigitsAndOthers(std::string_view text) {
    size_t digits = 0;
    for (const char c : text)
        digits += c >= '0' && c <= '9';
    return digits > 0 && digits < text.size();
}

// The longest text of each registration field.
inline constexpr int kNicknameMost = 20;
inline constexpr int kPhoneMost = 15;
inline constexpr int kBankAccountMost = 20;
inline constexpr int kHolderMost = 30;
inline constexpr int kSponsorMost = 20;
inline constexpr int kEmailMost = 64;
// A phone number is at least this many digits and begins with 0.
inline constexpr int kPhoneDigitsLeast = 10;

// Bank amounts are typed as at most ten digits, within 32 bits; a withdrawal goes in
// thousands, a transfer in five hundreds.
inline constexpr int kAmountDigitsMost = 10;
inline constexpr int64_t kWithdrawUnit = 1000;
inline constexpr int64_t kTransferUnit = 500;

} // namespace mv::protocol
