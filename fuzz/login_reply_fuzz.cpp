// Any fields of a login reply "i", through the dispatcher into the login.
#include "client/account/login.h"
#include "fuzz/fuzz_client.h"
#include "tests/support/login_fakes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    mv::fuzz::initFuzzApp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Client, login and fakes are built anew for each input, so nothing one reply changes carries
    // over to the next.
    mv::fuzz::FuzzClient client;
    mv::account::AccountState account;
    mv::game::TableSession session;
    mv::lobby::LobbyState lobby;
    mv::account::LoginController login(client.conn, client.dialogs, account, session, lobby);
    mv::test::FakeLoginView view;
    view.user = QStringLiteral("budi");
    view.pass = QStringLiteral("x");
    mv::test::FakeLoginTable table;
    login.setView(&view);
    login.setTableWindow(&table);
    client.dispatcher.handlers().login = &login;
    std::string text = "i:";
    // Appending by length keeps zero bytes inside the data, and an empty input still sends a bare
    // "i:".
    text.append(reinterpret_cast<const char*>(data), size);
    client.dispatcher.HandleServerMessage(text);
    // The fake table records its calls by name; one reply may show the table, raise a box and end
    // the program at most once each.
    const auto shows = std::count(table.calls.begin(), table.calls.end(), "show");
    if (client.boxes() > 1 || client.appExit.calls > 1 || shows > 1)
        std::abort();
    return 0;
}
