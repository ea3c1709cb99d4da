#pragma once

#include "protocol/message.h"

#include <string_view>

// The receiving side of every message the server sends, one interface per owning subsystem.
// A subsystem implements its interface and registers it with the Dispatcher; until one is
// registered its heads are accepted and ignored.
namespace mv::net {

class LobbyInbound {
public:
    virtual ~LobbyInbound() = default;
    virtual void TableList(std::string_view whole) = 0; // "a:..." whole
    virtual void SeatReply(std::string_view whole) = 0; // "b:..." whole
};

class SpecialResultsInbound {
public:
    virtual ~SpecialResultsInbound() = default;
    virtual void SpecialResults(std::string_view whole) = 0; // "c:..." whole
};

class HistoryInbound {
public:
    virtual ~HistoryInbound() = default;
    virtual void GameHistory(std::string_view body) = 0; // text after "his:"
};

class RoundInbound {
public:
    virtual ~RoundInbound() = default;
    virtual void StageCards(std::string_view body) = 0;            // text after "d:"
    virtual void RoundResult(const protocol::Fields& f) = 0;       // "e", 17 fields
    virtual void DoubleCards(const protocol::Fields& f) = 0;       // "f", 1
    virtual void DoubleAnswer(const protocol::Fields& f) = 0;      // "g", 3
    virtual void CoinInReply(const protocol::Fields& f) = 0;       // "h", 2
    virtual void CoinOutReply(const protocol::Fields& f) = 0;      // "w", 2
    virtual void RoundJoin(const protocol::Fields& f) = 0;         // "j", 16
    virtual void RoundResumeDouble(const protocol::Fields& f) = 0; // "k", 18
    virtual void RoundReplay(const protocol::Fields& f) = 0;       // "pg", 24
};

class LoginInbound {
public:
    virtual ~LoginInbound() = default;
    virtual void LoginReply(const protocol::Fields& f) = 0; // "i", 11
};

class AccountInbound {
public:
    virtual ~AccountInbound() = default;
    virtual void RegistrationReply(const protocol::Fields& f) = 0;   // "rb", 2
    virtual void ResetReply(const protocol::Fields& f) = 0;          // "rx", 2
    virtual void PasswordChangeReply(const protocol::Fields& f) = 0; // "l", 1
};

class BankInbound {
public:
    virtual ~BankInbound() = default;
    virtual void BankHistory(const protocol::Fields& f) = 0;   // "o", 4
    virtual void BankReply(const protocol::Fields& f) = 0;     // "p" and "q", 3
    virtual void BalanceNotice(const protocol::Fields& f) = 0; // "r", 3
};

class BonusInbound {
public:
    virtual ~BonusInbound() = default;
    virtual void BonusTransferReply(const protocol::Fields& f) = 0; // "tbc", 3
    virtual void BonusBalance(const protocol::Fields& f) = 0;       // "bnc", 1
};

class ChatInbound {
public:
    virtual ~ChatInbound() = default;
    virtual void OperatorName(const protocol::Fields& f) = 0; // "ma", 1
    virtual void ChatLine(const protocol::Fields& f) = 0;     // "s", 2
    virtual void SetSendEnabled(bool enabled) = 0;            // "lc"
};

class TickerInbound {
public:
    virtual ~TickerInbound() = default;
    virtual void Ticker(const protocol::Fields& f) = 0; // "t", 1
};

class UpdateInbound {
public:
    virtual ~UpdateInbound() = default;
    virtual void UpdateNotice(const protocol::Fields& f) = 0; // "au", 3
};

class ConnectionInbound {
public:
    virtual ~ConnectionInbound() = default;
    virtual void GantungTimeout() = 0;                       // "wg"
    virtual void LogoutReply(const protocol::Fields& f) = 0; // "m", 2
    virtual void ServerClosing(std::string_view text) = 0;   // "u" of kind "2"
};

struct InboundHandlers {
    LobbyInbound* lobby = nullptr;
    SpecialResultsInbound* specialResults = nullptr;
    HistoryInbound* history = nullptr;
    RoundInbound* round = nullptr;
    LoginInbound* login = nullptr;
    AccountInbound* account = nullptr;
    BankInbound* bank = nullptr;
    BonusInbound* bonus = nullptr;
    ChatInbound* chat = nullptr;
    TickerInbound* ticker = nullptr;
    UpdateInbound* update = nullptr;
    ConnectionInbound* connection = nullptr;
};

} // namespace mv::net
