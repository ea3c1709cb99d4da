// Any text through HandleServerMessage, with every owner registered.
#include "client/net/connection.h"
#include "client/net/dispatcher.h"
#include "tests/support/fake_dialogs.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

namespace {

size_t g_sink = 0;
void touch(std::string_view s) {
    g_sink += s.size();
}
void touch(const mv::net::Fields& f) {
    for (int i = 0; i <= mv::net::kMaxFields + 1; ++i)
        touch(f[i]);
}

struct All final : mv::net::LobbyInbound,
                   mv::net::SpecialResultsInbound,
                   mv::net::HistoryInbound,
                   mv::net::RoundInbound,
                   mv::net::LoginInbound,
                   mv::net::AccountInbound,
                   mv::net::BankInbound,
                   mv::net::BonusInbound,
                   mv::net::ChatInbound,
                   mv::net::TickerInbound,
                   mv::net::UpdateInbound {
    void TableList(std::string_view w) override { touch(w); }
    void SeatReply(std::string_view w) override { touch(w); }
    void SpecialResults(std::string_view w) override { touch(w); }
    void GameHistory(std::string_view b) override { touch(b); }
    void StageCards(std::string_view b) override { touch(b); }
    void RoundResult(const mv::net::Fields& f) override { touch(f); }
    void DoubleCards(const mv::net::Fields& f) override { touch(f); }
    void DoubleAnswer(const mv::net::Fields& f) override { touch(f); }
    void CoinInReply(const mv::net::Fields& f) override { touch(f); }
    void CoinOutReply(const mv::net::Fields& f) override { touch(f); }
    void RoundJoin(const mv::net::Fields& f) override { touch(f); }
    void RoundResumeDouble(const mv::net::Fields& f) override { touch(f); }
    void RoundReplay(const mv::net::Fields& f) override { touch(f); }
    void LoginReply(const mv::net::Fields& f) override { touch(f); }
    void RegistrationReply(const mv::net::Fields& f) override { touch(f); }
    void ResetReply(const mv::net::Fields& f) override { touch(f); }
    void PasswordChangeReply(const mv::net::Fields& f) override { touch(f); }
    void BankHistory(const mv::net::Fields& f) override { touch(f); }
    void BankReply(const mv::net::Fields& f) override { touch(f); }
    void BalanceNotice(const mv::net::Fields& f) override { touch(f); }
    void BonusTransferReply(const mv::net::Fields& f) override { touch(f); }
    void BonusBalance(const mv::net::Fields& f) override { touch(f); }
    void OperatorName(const mv::net::Fields& f) override { touch(f); }
    void ChatLine(const mv::net::Fields& f) override { touch(f); }
    void SetSendEnabled(bool) override {}
    void Ticker(const mv::net::Fields& f) override { touch(f); }
    void UpdateNotice(const mv::net::Fields& f) override { touch(f); }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mv::test::FakeDialogs dialogs;
    mv::test::FakeAppExit appExit;
    mv::net::frmTemp conn(mv::shell::ServerSettings{}, dialogs, appExit);
    mv::net::Dispatcher dispatcher(conn, dialogs);
    All all;
    auto& h = dispatcher.handlers();
    h.lobby = &all;
    h.specialResults = &all;
    h.history = &all;
    h.round = &all;
    h.login = &all;
    h.account = &all;
    h.bank = &all;
    h.bonus = &all;
    h.chat = &all;
    h.ticker = &all;
    h.update = &all;
    dispatcher.HandleServerMessage(std::string_view(reinterpret_cast<const char*>(data), size));
    // Sockets and timers hand some clean-up to the event loop; run it so nothing piles up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (dialogs.shown.size() > 1 || appExit.calls > 1)
        std::abort(); // one message gives at most one box and one ending
    return 0;
}
