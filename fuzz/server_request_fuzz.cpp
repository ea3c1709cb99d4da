// Any sequence of any requests from several sessions through the server's dispatching and
// handlers: two sessions of one player, one of another, and one not logged in that may log in
// as either. Each line is one request; its first byte picks the session, except that a line
// starting with '#' is typed at the operator's console (a person then answers the chat instead
// of the bot, until the input ends). Besides surviving,
// the money must add up after every few requests, nothing may go below zero, and every holding
// must match its ledger.
#include "fuzz/fuzz_client.h"
#include "protocol/game_facts.h"
#include "server/game_server.h"
#include "server/operator_console.h"
#include "server/passwords.h"
#include "server/sqlite_database.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sqlite3.h>

namespace {

mv::server::Store* store = nullptr;
mv::server::GameServer* server = nullptr;
int64_t budi = 0, dewi = 0;
unsigned char* snapshot = nullptr;
sqlite3_int64 snapshotSize = 0;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "setup failed: %s\n", what);
        std::abort();
    }
}

// The same start for every input: budi seated at a table of unit 1 with credit, dewi at one of
// unit 2, each through the handlers so that the ledger holds it; both with bank details, so
// that withdrawals and transfers can go through, and budi with infiniti credit to move.
void prepare() {
    check(store->setBankDetails(budi, "1110001", "0811"), "bank details");
    check(store->setBankDetails(dewi, "2220002", "0822"), "bank details");
    check(store->grantBonus(budi, 700), "bonus");
    const mv::protocol::Rc4Key key(mv::protocol::kDefaultProtocolKey);
    for (auto [id, table] : {std::pair{budi, 481}, std::pair{dewi, 101}}) {
        mv::server::Session s(key);
        s.account = id;
        server->handle(s, "b:" + std::to_string(table) + ";x");
        for (int i = 0; i < 5; ++i)
            server->handle(s, "v:");
    }
    check(store->audit().empty(), "the start adds up");
}

void audit(const char* when) {
    const std::vector<std::string> faults = store->audit();
    if (faults.empty())
        return;
    for (const std::string& f : faults)
        std::fprintf(stderr, "%s: %s\n", when, f.c_str());
    std::abort(); // money made, lost or below zero
}

// The store is an SQLite database in memory: saved and restored whole around each input.
sqlite3* sqliteHandle() {
    return static_cast<mv::server::SqliteDatabase&>(store->database()).handle();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    mv::fuzz::initFuzzApp(argc, argv);
    store = new mv::server::Store;
    check(!store->open(QStringLiteral(":memory:")).has_value(), "open");
    budi = *store->createAccount("budi", mv::server::hashPassword("rahasia", true), 100000);
    dewi = *store->createAccount("dewi", mv::server::hashPassword("sandi", true), 100000);
    mv::server::ServerOptions o;
    o.seed = 1;
    o.spinOneIn = 3;
    o.cheapPasswordHashes = true; // registrations hash a password each
    server = new mv::server::GameServer(*store, o);
    // Unknown names are checked against a hash as cheap as the accounts' here.
    server->useDummyHash(mv::server::hashPassword("unknown", true));
    prepare();
    snapshot = sqlite3_serialize(sqliteHandle(), "main", &snapshotSize, 0);
    check(snapshot != nullptr, "snapshot");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Back to the start: the database as prepared, the dealer as seeded.
    auto* copy =
        static_cast<unsigned char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(snapshotSize)));
    std::memcpy(copy, snapshot, static_cast<size_t>(snapshotSize));
    check(sqlite3_deserialize(sqliteHandle(), "main", copy, snapshotSize, snapshotSize,
                              SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) ==
              SQLITE_OK,
          "restore");
    server->dealer = mv::server::Dealer(1);
    server->operatorLines = {};
    mv::server::OperatorConsole console(*server);

    static const mv::protocol::Rc4Key key(mv::protocol::kDefaultProtocolKey);
    std::array<std::unique_ptr<mv::server::Session>, 4> sessions;
    const std::array<int64_t, 4> accounts = {budi, budi, dewi, 0};
    for (size_t i = 0; i < sessions.size(); ++i) {
        sessions[i] = std::make_unique<mv::server::Session>(key);
        sessions[i]->account = accounts[i];
    }
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    int handled = 0;
    for (size_t start = 0; start < input.size();) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view line = input.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        if (line[0] == '#') {
            if (!server->operatorLines.attended())
                server->operatorLines.add([](std::string_view) {});
            console.feed(line.substr(1));
            console.feed("\n");
            continue;
        }
        auto& s = sessions[static_cast<unsigned char>(line[0]) % sessions.size()];
        // A closed session's connection is gone; the next request comes on a new one.
        if (s->closing)
            s = std::make_unique<mv::server::Session>(key);
        server->handle(*s, line.substr(1));
        if (s->passwordPending)
            server->finishPasswordChecks();
        s->sent.clear();
        if (++handled % 8 == 0)
            audit("during the input");
    }
    audit("after the input");
    return 0;
}
