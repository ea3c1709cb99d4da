/*
 * Turns inbound calls into text, so a test can compare what reached the owners, and in which
 * order, with a list of strings. One recorder stands in for all the owners; each override passes
 * its name and argument to log(), which appends "Name(argument)" to calls. Handlers that take
 * fields also pass them to the fieldsSeen hook, for checks the joined text can't express.
 * registerEverywhere() has to run before messages are dispatched to the recorder.
 */
#pragma once

#include "client/net/inbound.h"
#include "protocol/message.h"

#include <functional>
#include <string>
#include <vector>

namespace mv::test {

using protocol::Fields;

// The fields up to the last non-empty one, joined by "|".
inline std::string show(const Fields& f) {
    // Fields count from 1. The first loop finds the last one with content, the second joins up to
    // it: "a", "", "c" and then only empty fields give "a||c". Gaps in the middle stay visible,
    // trailing empty fields don't, and a wholly empty set gives an empty string.
    std::string s;
    int last = 0;
    for (int i = 1; i <= protocol::kMaxFields; ++i) {
        if (!f[i].empty())
            last = i;
    }
    for (int i = 1; i <= last; ++i) {
        if (i > 1)
            s += '|';
        s += f[i];
    }
    return s;
}

// Implements every owner's interface and writes down each call.
class InboundRecorder final : public net::LobbyInbound,
                              public net::SpecialResultsInbound,
                              public net::HistoryInbound,
                              public net::RoundInbound,
                              public net::LoginInbound,
                              public net::AccountInbound,
                              public net::BankInbound,
                              public net::BonusInbound,
                              public net::ChatInbound,
                              public net::TickerInbound,
                              public net::UpdateInbound,
                              public net::ConnectionInbound {
public:
    std::vector<std::string> calls;
    // Starts as a function that does nothing, because log() calls it unchecked; a test should
    // replace it with another callable, since calling an empty std::function throws.
    std::function<void(const Fields&)> fieldsSeen = [](const Fields&) {
    }; // every field set handed in
    void log(const char* name, std::string_view arg) {
        calls.push_back(std::string(name) + "(" + std::string(arg) + ")");
    }
    void log(const char* name, const Fields& f) {
        // The hook sees the fields before the call is written down, so during it calls doesn't yet
        // contain this one.
        fieldsSeen(f);
        log(name, show(f));
    }

    void TableList(std::string_view w) override { log("TableList", w); }
    void SeatReply(std::string_view w) override { log("SeatReply", w); }
    void SpecialResults(std::string_view w) override { log("SpecialResults", w); }
    void GameHistory(std::string_view b) override { log("GameHistory", b); }
    void StageCards(std::string_view b) override { log("StageCards", b); }
    void RoundResult(const Fields& f) override { log("RoundResult", f); }
    void DoubleCards(const Fields& f) override { log("DoubleCards", f); }
    void DoubleAnswer(const Fields& f) override { log("DoubleAnswer", f); }
    void CoinInReply(const Fields& f) override { log("CoinInReply", f); }
    void CoinOutReply(const Fields& f) override { log("CoinOutReply", f); }
    void RoundJoin(const Fields& f) override { log("RoundJoin", f); }
    void RoundResumeDouble(const Fields& f) override { log("RoundResumeDouble", f); }
    void RoundReplay(const Fields& f) override { log("RoundReplay", f); }
    void LoginReply(const Fields& f) override {
        // This handler builds its own text and uses the plain log(), so it must call the hook
        // itself.
        fieldsSeen(f);
        std::string all; // all eleven fields the handler takes, empty ones included
        // The text always has ten separators: a reply with only field 1 set to "x" reads
        // "x||||||||||", which show() would shorten to "x".
        for (int i = 1; i <= 11; ++i)
            all += std::string(f[i]) + (i < 11 ? "|" : "");
        log("LoginReply", all);
    }
    void RegistrationReply(const Fields& f) override { log("RegistrationReply", f); }
    void ResetReply(const Fields& f) override { log("ResetReply", f); }
    void PasswordChangeReply(const Fields& f) override { log("PasswordChangeReply", f); }
    void BankHistory(const Fields& f) override { log("BankHistory", f); }
    void BankReply(const Fields& f) override { log("BankReply", f); }
    void BalanceNotice(const Fields& f) override { log("BalanceNotice", f); }
    void BonusTransferReply(const Fields& f) override { log("BonusTransferReply", f); }
    void BonusBalance(const Fields& f) override { log("BonusBalance", f); }
    void OperatorName(const Fields& f) override { log("OperatorName", f); }
    void ChatLine(const Fields& f) override { log("ChatLine", f); }
    // Recorded as "SetSendEnabled(1)" or "SetSendEnabled(0)".
    void SetSendEnabled(bool on) override { log("SetSendEnabled", on ? "1" : "0"); }
    void Ticker(const Fields& f) override { log("Ticker", f); }
    void UpdateNotice(const Fields& f) override { log("UpdateNotice", f); }
    // No argument, so the entry is the name with empty brackets.
    void GantungTimeout() override { log("GantungTimeout", ""); }
    void LogoutReply(const Fields& f) override { log("LogoutReply", f); }
    void ServerClosing(std::string_view text) override { log("ServerClosing", std::string(text)); }
};

// Registers the recorder as the owner of every inbound head.
inline void registerEverywhere(net::InboundHandlers& h, InboundRecorder& rec) {
    // Twelve pointers to the same object, each converted to the interface its slot expects. They
    // are plain pointers, so the recorder must outlive the use of the handlers.
    h = {&rec, &rec, &rec, &rec, &rec, &rec, &rec, &rec, &rec, &rec, &rec, &rec};
}

} // namespace mv::test
