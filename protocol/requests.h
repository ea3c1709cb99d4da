#pragma once

#include "protocol/game_facts.h"
#include "protocol/message.h"

#include <array>
#include <string>
#include <string_view>

// The client's requests, one type each with its fields named in field order. The client builds
// a request and encodes it (encode() in message.h); the server's router decodes it by its head
// and hands the handler the named fields. Fields are 8-bit texts, viewed, not owned; the input
// filters of the windows keep ';' out of anything a player types. A request whose last field
// may hold ';' says so with kRestField.
namespace mv::protocol {

// The field a type's last field takes the rest of the text from; 0 when fields split at every ';'.
template <typename Request> constexpr int restField() {
    if constexpr (requires { Request::kRestField; })
        return Request::kRestField;
    else
        return 0;
}

struct LoginRequest {
    static constexpr std::string_view kHead = "i";
    Text user{}, password{}, version{kClientVersion}, machine{};
    static constexpr auto fields() {
        return std::array{&LoginRequest::user, &LoginRequest::password, &LoginRequest::version,
                          &LoginRequest::machine};
    }
};

struct RegisterRequest {
    static constexpr std::string_view kHead = "rb";
    Text nickname{}, phone{}, account{}, holder{}, password{}, sponsor{}, email{}, bank{};
    static constexpr auto fields() {
        return std::array{&RegisterRequest::nickname, &RegisterRequest::phone,
                          &RegisterRequest::account,  &RegisterRequest::holder,
                          &RegisterRequest::password, &RegisterRequest::sponsor,
                          &RegisterRequest::email,    &RegisterRequest::bank};
    }
};

// A forgotten password: the account holder's name and the bank account number.
struct ResetPasswordRequest {
    static constexpr std::string_view kHead = "rx";
    Text holder{}, account{};
    static constexpr auto fields() {
        return std::array{&ResetPasswordRequest::holder, &ResetPasswordRequest::account};
    }
};

struct ChangePasswordRequest {
    static constexpr std::string_view kHead = "l";
    Text user{}, oldPassword{}, newPassword{};
    static constexpr auto fields() {
        return std::array{&ChangePasswordRequest::user, &ChangePasswordRequest::oldPassword,
                          &ChangePasswordRequest::newPassword};
    }
};

struct HeartbeatRequest {
    static constexpr std::string_view kHead = "y";
    static constexpr auto fields() { return noFields<HeartbeatRequest>(); }
};

// The coin still hangs: the client asks the server to settle it.
struct GantungCoinRequest {
    static constexpr std::string_view kHead = "kk";
    Text user{};
    static constexpr auto fields() { return std::array{&GantungCoinRequest::user}; }
};

// The lobby's class is taken whole, as the client sends it.
struct ListTablesRequest {
    static constexpr std::string_view kHead = "a";
    static constexpr int kRestField = 1;
    Text tableClass{};
    static constexpr auto fields() { return std::array{&ListTablesRequest::tableClass}; }
};

struct TakeSeatRequest {
    static constexpr std::string_view kHead = "b";
    Text table{}, user{};
    static constexpr auto fields() {
        return std::array{&TakeSeatRequest::table, &TakeSeatRequest::user};
    }
};

struct SpecialResultsRequest {
    static constexpr std::string_view kHead = "c";
    Text table{};
    static constexpr auto fields() { return std::array{&SpecialResultsRequest::table}; }
};

// Leaving the table, which also logs out.
struct LeaveTableRequest {
    static constexpr std::string_view kHead = "m";
    Text table{}, user{};
    static constexpr auto fields() {
        return std::array{&LeaveTableRequest::table, &LeaveTableRequest::user};
    }
};

struct CoinInRequest {
    static constexpr std::string_view kHead = "v";
    static constexpr auto fields() { return noFields<CoinInRequest>(); }
};

struct StartRoundRequest {
    static constexpr std::string_view kHead = "n";
    Text colokanRank{};
    static constexpr auto fields() { return std::array{&StartRoundRequest::colokanRank}; }
};

struct CoinOutRequest {
    static constexpr std::string_view kHead = "w";
    Text maxStageBet{};
    static constexpr auto fields() { return std::array{&CoinOutRequest::maxStageBet}; }
};

// variant: "d" whole win, "b" win plus the same from the credit, "s" half.
struct DoubleStartRequest {
    static constexpr std::string_view kHead = "f";
    Text user{}, table{}, variant{};
    static constexpr auto fields() {
        return std::array{&DoubleStartRequest::user, &DoubleStartRequest::table,
                          &DoubleStartRequest::variant};
    }
};

// guess: "b" big, "s" small, "x" stop.
struct DoubleGuessRequest {
    static constexpr std::string_view kHead = "g";
    Text user{}, table{}, guess{};
    static constexpr auto fields() {
        return std::array{&DoubleGuessRequest::user, &DoubleGuessRequest::table,
                          &DoubleGuessRequest::guess};
    }
};

// The cards of the next stage, with the bet placed on it.
struct DealRequest {
    static constexpr std::string_view kHead = "d";
    Text stage{};
    static constexpr auto fields() { return std::array{&DealRequest::stage}; }
};

// The player stops betting: the rest of the round is dealt from this stage on.
struct OpenAllRequest {
    static constexpr std::string_view kHead = "e";
    Text stage{};
    static constexpr auto fields() { return std::array{&OpenAllRequest::stage}; }
};

struct BankOpenedRequest {
    static constexpr std::string_view kHead = "o";
    static constexpr auto fields() { return noFields<BankOpenedRequest>(); }
};

struct WithdrawRequest {
    static constexpr std::string_view kHead = "p";
    Text amount{}, password{};
    static constexpr auto fields() {
        return std::array{&WithdrawRequest::amount, &WithdrawRequest::password};
    }
};

struct TransferRequest {
    static constexpr std::string_view kHead = "q";
    Text recipient{}, amount{}, password{}, phone{};
    static constexpr auto fields() {
        return std::array{&TransferRequest::recipient, &TransferRequest::amount,
                          &TransferRequest::password, &TransferRequest::phone};
    }
};

struct BonusBalanceRequest {
    static constexpr std::string_view kHead = "bnc";
    static constexpr auto fields() { return noFields<BonusBalanceRequest>(); }
};

struct BonusTransferRequest {
    static constexpr std::string_view kHead = "tbc";
    static constexpr auto fields() { return noFields<BonusTransferRequest>(); }
};

struct HistoryRequest {
    static constexpr std::string_view kHead = "his";
    static constexpr auto fields() { return noFields<HistoryRequest>(); }
};

struct OperatorNameRequest {
    static constexpr std::string_view kHead = "ma";
    static constexpr auto fields() { return noFields<OperatorNameRequest>(); }
};

// A chat line to the operator; its text may hold ';'.
struct ChatLineRequest {
    static constexpr std::string_view kHead = "s";
    static constexpr int kRestField = 3;
    Text user{}, op{}, text{};
    static constexpr auto fields() {
        return std::array{&ChatLineRequest::user, &ChatLineRequest::op, &ChatLineRequest::text};
    }
};

} // namespace mv::protocol
