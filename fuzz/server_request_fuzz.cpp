// Any sequence of requests (one per line) from a logged-in player seated at a table, through
// the server's dispatching and handlers. Besides surviving, the money must still add up.
#include "fuzz/fuzz_client.h"
#include "protocol/game_facts.h"
#include "server/game_server.h"
#include "server/passwords.h"

#include <cstdint>
#include <cstdlib>
#include <sqlite3.h>

namespace {
mv::server::Store* store = nullptr;
mv::server::GameServer* server = nullptr;
int64_t player = 0;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    mv::fuzz::initFuzzApp(argc, argv);
    store = new mv::server::Store;
    if (store->open(":memory:"))
        std::abort();
    player = *store->createAccount("budi", mv::server::hashPassword("rahasia", true), 100000);
    mv::server::ServerOptions o;
    o.seed = 1;
    o.spinOneIn = 3;
    server = new mv::server::GameServer(*store, o);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every input starts from the same seat with credit; history from earlier inputs goes.
    sqlite3_exec(store->db(),
                 "DELETE FROM ledger; DELETE FROM game_history; UPDATE house SET money = 0;"
                 "UPDATE accounts SET balance = 100000, credit = 500, table_number = 481, "
                 "round = '';"
                 "UPDATE tables SET j1 = 5000, j2 = 3000, j3 = 2000, j4 = 1000, specials = '',"
                 " seated_account = NULL;"
                 "UPDATE tables SET seated_account = 1 WHERE number = 481;",
                 nullptr, nullptr, nullptr);
    const int64_t before = store->totalMoney();
    static const mv::protocol::Rc4Key key(mv::protocol::kDefaultProtocolKey);
    mv::server::Session session(key);
    session.account = player;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= input.size() && !session.closing) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos)
            end = input.size();
        server->handle(session, input.substr(start, end - start));
        start = end + 1;
    }
    if (store->totalMoney() != before)
        std::abort(); // money made or lost
    return 0;
}
