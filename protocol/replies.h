#pragma once

#include "protocol/message.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The server's replies, one type each with its fields named in field order. The server builds
// a reply and encodes it; the client decodes the fields a message brought. Fields are texts as
// they travel (the client reads some of them as text, not as numbers), viewed, not owned: a
// reply is built and encoded in one expression, and a decoded one lives as long as its message.
namespace mv::protocol {

// "i": the login reply.
struct LoginReply {
    static constexpr std::string_view kHead = "i";
    Text code{};       // "0" refused, "1"/"3" fatal, "2" logged in, "4" still seated
    Text credit{};     // credits for "2", money for "4"
    Text balance{};    // money
    Text message{};    // the refusal, the fatal text or the announcement
    Text table{};      // "4": the table number
    Text tableValue{}; // "4": the table's value, also its lobby class
    Text jackpot1{}, jackpot2{}, jackpot3{}, jackpot4{}; // "4"
    Text status{};                                       // the status number
    static constexpr auto fields() {
        return std::array{&LoginReply::code,     &LoginReply::credit,   &LoginReply::balance,
                          &LoginReply::message,  &LoginReply::table,    &LoginReply::tableValue,
                          &LoginReply::jackpot1, &LoginReply::jackpot2, &LoginReply::jackpot3,
                          &LoginReply::jackpot4, &LoginReply::status};
    }
};

// "e": the result of a round.
struct RoundResult {
    static constexpr std::string_view kHead = "e";
    Text hand{};    // hand code, "0" no win
    Text outside{}; // the two 1-based slots outside the hand, "a|b"
    Text unused{};
    Text jackpot1{}, jackpot2{}, jackpot3{}, jackpot4{};
    Text credit{};     // after the round, money
    Text balance{};    // after the round
    Text colokanHit{}; // "1" or "0"
    Text jackpotWon{}; // the won row's new jackpot value
    Text doublePay{};  // "1": the win pays double
    Text spin{};       // the row a spin moves to; "0" none
    Text hidden{};     // the cards still hidden, "|"-separated, in slot order
    Text stage{};      // the stage this answers
    Text status{};     // the status number
    Text bonus{};      // bonus credit won, money
    static constexpr auto fields() {
        return std::array{
            &RoundResult::hand,       &RoundResult::outside,    &RoundResult::unused,
            &RoundResult::jackpot1,   &RoundResult::jackpot2,   &RoundResult::jackpot3,
            &RoundResult::jackpot4,   &RoundResult::credit,     &RoundResult::balance,
            &RoundResult::colokanHit, &RoundResult::jackpotWon, &RoundResult::doublePay,
            &RoundResult::spin,       &RoundResult::hidden,     &RoundResult::stage,
            &RoundResult::status,     &RoundResult::bonus};
    }
};

// "f": the six visible cards of the double-up.
struct DoubleCards {
    static constexpr std::string_view kHead = "f";
    Text cards{};
    static constexpr auto fields() { return std::array{&DoubleCards::cards}; }
};

// "g": a double-up guess judged.
struct DoubleAnswer {
    static constexpr std::string_view kHead = "g";
    Text outcome{}; // "l" lost, anything else won
    Text hidden{};  // the hidden card
    Text credit{};  // after the guess, money
    static constexpr auto fields() {
        return std::array{&DoubleAnswer::outcome, &DoubleAnswer::hidden, &DoubleAnswer::credit};
    }
};

// "h": the coin-in reply.
struct CoinInReply {
    static constexpr std::string_view kHead = "h";
    Text credit{}; // money
    Text balance{};
    static constexpr auto fields() {
        return std::array{&CoinInReply::credit, &CoinInReply::balance};
    }
};

// "w": the coin-out reply.
struct CoinOutReply {
    static constexpr std::string_view kHead = "w";
    Text balance{};
    Text credit{}; // credits, not money
    static constexpr auto fields() {
        return std::array{&CoinOutReply::balance, &CoinOutReply::credit};
    }
};

// "j": back at a round that is being bet.
struct RoundJoin {
    static constexpr std::string_view kHead = "j";
    Text table{};
    Text cards{};                        // from slot 0, "|"-separated; face-down slots are 0
    Text bet1{}, bet2{}, bet3{}, bet4{}; // money
    Text colokan{};
    Text credit{}; // money
    Text balance{};
    Text jackpot1{}, jackpot2{}, jackpot3{}, jackpot4{};
    Text tableValue{};
    Text announcement{};
    Text status{};
    static constexpr auto fields() {
        return std::array{&RoundJoin::table,    &RoundJoin::cards,      &RoundJoin::bet1,
                          &RoundJoin::bet2,     &RoundJoin::bet3,       &RoundJoin::bet4,
                          &RoundJoin::colokan,  &RoundJoin::credit,     &RoundJoin::balance,
                          &RoundJoin::jackpot1, &RoundJoin::jackpot2,   &RoundJoin::jackpot3,
                          &RoundJoin::jackpot4, &RoundJoin::tableValue, &RoundJoin::announcement,
                          &RoundJoin::status};
    }
};

// "k": back at a round waiting for a double-up guess.
struct RoundResumeDouble {
    static constexpr std::string_view kHead = "k";
    Text table{};
    Text cards{}; // the six visible cards, from slot 1
    Text bet1{}, bet2{}, bet3{}, bet4{};
    Text colokan{};
    Text credit{};
    Text balance{};
    Text jackpot1{}, jackpot2{}, jackpot3{}, jackpot4{};
    Text tableValue{};
    Text stake{}; // money at stake
    Text hand{};
    Text announcement{}; // up to its first "}%"
    Text status{};
    static constexpr auto fields() {
        using R = RoundResumeDouble;
        return std::array{
            &R::table,    &R::cards,      &R::bet1,    &R::bet2,     &R::bet3,         &R::bet4,
            &R::colokan,  &R::credit,     &R::balance, &R::jackpot1, &R::jackpot2,     &R::jackpot3,
            &R::jackpot4, &R::tableValue, &R::stake,   &R::hand,     &R::announcement, &R::status};
    }
};

// "pg": a finished round, replayed.
struct RoundReplay {
    static constexpr std::string_view kHead = "pg";
    Text table{};
    Text cards{}; // all seven, from slot 0
    Text bet1{}, bet2{}, bet3{}, bet4{};
    Text colokan{};
    Text creditAfter{}; // money, after the round
    Text balance{};
    Text jackpot1{}, jackpot2{}, jackpot3{}, jackpot4{};
    Text tableValue{};
    Text hand{};
    Text outside{};
    Text unused{};
    Text colokanHit{};
    Text jackpotWon{};
    Text doublePay{};
    Text spin{};
    Text creditBefore{}; // money, before the round was paid
    Text announcement{};
    Text status{};
    static constexpr auto fields() {
        using R = RoundReplay;
        return std::array{&R::table,    &R::cards,        &R::bet1,         &R::bet2,
                          &R::bet3,     &R::bet4,         &R::colokan,      &R::creditAfter,
                          &R::balance,  &R::jackpot1,     &R::jackpot2,     &R::jackpot3,
                          &R::jackpot4, &R::tableValue,   &R::hand,         &R::outside,
                          &R::unused,   &R::colokanHit,   &R::jackpotWon,   &R::doublePay,
                          &R::spin,     &R::creditBefore, &R::announcement, &R::status};
    }
};

// "m": the logout reply.
struct LogoutReply {
    static constexpr std::string_view kHead = "m";
    Text result{}; // "1" goodbye, "0" refused
    Text message{};
    static constexpr auto fields() {
        return std::array{&LogoutReply::result, &LogoutReply::message};
    }
};

// "u": a notice of the server.
struct ServerNotice {
    static constexpr std::string_view kHead = "u";
    Text text{};
    Text kind{}; // empty, "1" or "2" (the server closes)
    static constexpr auto fields() { return std::array{&ServerNotice::text, &ServerNotice::kind}; }
};

// "o": the balance data and the bank history.
struct BankHistoryReply {
    static constexpr std::string_view kHead = "o";
    Text status{};  // "0" failure
    Text account{}; // the bank account number
    Text unused{};
    Text records{}; // records of four fields, each closed by '|', each record by '#'
    static constexpr auto fields() {
        return std::array{&BankHistoryReply::status, &BankHistoryReply::account,
                          &BankHistoryReply::unused, &BankHistoryReply::records};
    }
};
// One record of the bank history: date and time, kind code, the other party, amount.
std::string encodeBankRecord(std::string_view when, std::string_view kind, std::string_view name,
                             std::string_view amount);

// "p" and "q": the answers to a withdrawal and to a transfer, alike but for the head.
struct BankAnswer {
    Text code{};    // "1" done, "2" wrong password, "3" refused, "4" refused with a new balance
    Text balance{}; // money
    Text message{};
    static constexpr auto fields() {
        return std::array{&BankAnswer::code, &BankAnswer::balance, &BankAnswer::message};
    }
};
struct WithdrawReply : BankAnswer {
    static constexpr std::string_view kHead = "p";
};
struct TransferReply : BankAnswer {
    static constexpr std::string_view kHead = "q";
};

// "l": the answer to a password change.
struct PasswordChangeReply {
    static constexpr std::string_view kHead = "l";
    Text result{}; // "0" refused, anything else changed
    static constexpr auto fields() { return std::array{&PasswordChangeReply::result}; }
};

// "rb": the answer to a registration.
struct RegistrationReply {
    static constexpr std::string_view kHead = "rb";
    Text code{}; // "9" registered; anything else refused ("1" nickname, "2" account number)
    Text message{};
    static constexpr auto fields() {
        return std::array{&RegistrationReply::code, &RegistrationReply::message};
    }
};

// "rx": the answer to a password reset request.
struct ResetReply {
    static constexpr std::string_view kHead = "rx";
    Text result{}; // "1" the text replaces the window's notice, "2" the text in a box
    Text text{};
    static constexpr auto fields() { return std::array{&ResetReply::result, &ResetReply::text}; }
};

// "ma": the chat operator's name.
struct OperatorNameReply {
    static constexpr std::string_view kHead = "ma";
    Text name{};
    static constexpr auto fields() { return std::array{&OperatorNameReply::name}; }
};

// "s": a chat line, "sender>text" or a bare notice.
struct ChatLineReply {
    static constexpr std::string_view kHead = "s";
    Text line{};
    Text quiet{}; // not empty: the line does not bring the chat window up
    static constexpr auto fields() {
        return std::array{&ChatLineReply::line, &ChatLineReply::quiet};
    }
};

// "lc": the chat's send button switched on ("1") or off ("0").
struct ChatSwitchReply {
    static constexpr std::string_view kHead = "lc";
    Text state{};
    static constexpr auto fields() { return std::array{&ChatSwitchReply::state}; }
};

// "y": the answer to a heartbeat. "wg": the server gave up waiting for a hung coin.
// "kd": a request taken. None carries fields.
struct HeartbeatReply {
    static constexpr std::string_view kHead = "y";
    static constexpr auto fields() { return noFields<HeartbeatReply>(); }
};
struct GantungTimeoutReply {
    static constexpr std::string_view kHead = "wg";
    static constexpr auto fields() { return noFields<GantungTimeoutReply>(); }
};
struct AcceptedReply {
    static constexpr std::string_view kHead = "kd";
    static constexpr auto fields() { return noFields<AcceptedReply>(); }
};

// "t": a big win somewhere in the house, for the marquee of every table window.
struct TickerReply {
    static constexpr std::string_view kHead = "t";
    Text text{};
    static constexpr auto fields() { return std::array{&TickerReply::text}; }
};

// "r": a notice of a new balance the server sends on its own (a transfer came in).
struct BalanceNotice {
    static constexpr std::string_view kHead = "r";
    Text text{}; // a leading '@' is dropped
    Text balance{};
    Text title{}; // empty: "Info"
    static constexpr auto fields() {
        return std::array{&BalanceNotice::text, &BalanceNotice::balance, &BalanceNotice::title};
    }
};

// "bnc": the bonus balance.
struct BonusBalanceReply {
    static constexpr std::string_view kHead = "bnc";
    Text bonus{};
    static constexpr auto fields() { return std::array{&BonusBalanceReply::bonus}; }
};

// "tbc": the answer to moving the bonus into the balance.
struct BonusTransferReply {
    static constexpr std::string_view kHead = "tbc";
    Text result{}; // "1" done, "0" refused
    Text message{};
    Text balance{};
    static constexpr auto fields() {
        return std::array{&BonusTransferReply::result, &BonusTransferReply::message,
                          &BonusTransferReply::balance};
    }
};

// "au": a newer program to download: where, its size, and a page to fetch it by hand.
struct UpdateReply {
    static constexpr std::string_view kHead = "au";
    Text url{};  // the new program's http(s) address
    Text size{}; // in bytes, decimal digits
    Text page{}; // the http(s) page for a download by hand
    static constexpr auto fields() {
        return std::array{&UpdateReply::url, &UpdateReply::size, &UpdateReply::page};
    }
};

// "d:": the cards of a stage, read by character position.
struct StageCards {
    std::array<uint16_t, 5> jackpots{}; // 1..4, as the two-byte numbers carry them
    std::string_view cards{};           // stage 1 "a|b", stages 2 and 3 one code, stage 4 none
    int stage = 0;                      // the code of the last character
};
std::string encodeStageCards(const StageCards& s);
// The text after "d:"; nothing when it is empty or too short for the four jackpots.
std::optional<StageCards> decodeStageCards(std::string_view body);

// "b:": the answer to taking a seat. The refusal carries a fresh list of the tables; the
// character after its status is skipped.
struct SeatReply {
    bool granted = false;
    std::string_view statusNumber{}; // granted
    std::string_view tableList{};    // refused
};
std::string encodeSeatGranted(std::string_view statusNumber);
std::string encodeSeatRefused(std::string_view tableListBody);
// The text after "b:"; nothing when it is empty.
std::optional<SeatReply> decodeSeatReply(std::string_view body);

} // namespace mv::protocol
