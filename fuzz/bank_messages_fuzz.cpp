// Any "o", "p", "q", "r", "bnc" or "tbc" with both bank windows' logic and the bonus window's
// logic open: the history grid stays within its rows, each message shows at most one box.
#include "client/bank/bank.h"
#include "client/bank/bank_history.h"
#include "client/bank/bonus.h"
#include "fuzz/fuzz_client.h"
#include "tests/support/bank_fakes.h"
#include "tests/support/table_session_access.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    mv::fuzz::initFuzzApp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static const char* const heads[] = {"o:", "p:", "q:", "r:", "bnc:", "tbc:"};
    mv::fuzz::FuzzClient client;
    mv::game::TableSession session;
    mv::game::TableState& s = mv::game::TableSessionAccess::state(session);
    s.Balance = 50000;
    std::string user = "BUDI";
    mv::test::FakeBankHost host;
    const auto kind =
        (data[0] & 0x80) ? mv::bank::BankKind::Transfer : mv::bank::BankKind::Withdrawal;
    mv::test::FakeBankView bankView(kind);
    mv::test::FakeBonusView bonusView;
    mv::bank::BankController bank(session, client.conn, client.dialogs, user);
    bank.setHost(&host);
    bank.setViewFactory([&](mv::bank::BankKind) { return &bankView; });
    mv::bank::BonusController bonus(session, client.conn, client.dialogs);
    bonus.setHost(&host);
    bonus.setViewFactory([&] { return &bonusView; });
    client.dispatcher.handlers().bank = &bank;
    client.dispatcher.handlers().bonus = &bonus;
    bank.open(kind);
    bonus.open();
    const int before = client.boxes(); // a send without a connection is reported too

    // The message, then a transfer of what the bonus window shows (its caption came from
    // the server) and a submit of the bank window.
    std::string text = heads[data[0] % 6];
    text.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    client.dispatcher.HandleServerMessage(text);
    if (bankView.rows > mv::bank::kMaxHistoryRows || client.boxes() - before > 1)
        std::abort();
    bonus.transfer();
    bankView.setText(mv::bank::BankBox::Password, QStringLiteral("pw"));
    bankView.setText(mv::bank::BankBox::Amount, QStringLiteral("1000"));
    bank.submit();
    if (client.boxes() - before > 5)
        std::abort();
    return 0;
}
