// The store's SQL seam: the same statements on SQLite and PostgreSQL, text kept byte for byte,
// times kept as UTC text, and on PostgreSQL a transaction that loses to another's run again.
#include "server/pg_database.h"
#include "server/store.h"
#include "server/store_time.h"
#include "tests/support/test_database.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace mv;
using namespace mv::server;

TEST(SqlSeam, ValuesBecomePostgresPlaceholdersOutsideQuotedText) {
    struct Case {
        const char* sql;
        const char* want;
        int count;
    };
    const Case cases[] = {
        {.sql = "SELECT 1", .want = "SELECT 1", .count = 0},
        {.sql = "a = ? AND b = ?", .want = "a = $1 AND b = $2", .count = 2},
        {.sql = "a = ?2 OR b = ?1 OR c = ?2", .want = "a = $2 OR b = $1 OR c = $2", .count = 2},
        {.sql = "x = '?' AND y = ?", .want = "x = '?' AND y = $1", .count = 1},
        {.sql = "x = 'it''s ?' AND y = ?", .want = "x = 'it''s ?' AND y = $1", .count = 1},
        {.sql = "LIMIT 1 OFFSET ?10", .want = "LIMIT 1 OFFSET $10", .count = 10},
        {.sql = "?", .want = "$1", .count = 1},
    };
    for (const Case& k : cases) {
        int count = -1;
        EXPECT_EQ(dollarParameters(k.sql, &count), k.want) << k.sql;
        EXPECT_EQ(count, k.count) << k.sql;
    }
}

TEST(SqlSeam, AnAddressIsShownWithoutItsPassword) {
    struct Case {
        const char* address;
        const char* shown;
    };
    const Case cases[] = {
        {.address = "postgresql://mv:s3cret@db.example/mv",
         .shown = "postgresql://mv:***@db.example/mv"},
        {.address = "postgresql://mv@db.example/mv", .shown = "postgresql://mv@db.example/mv"},
        {.address = "postgres://db/mv?password=s3cret&sslmode=require",
         .shown = "postgres://db/mv?password=***&sslmode=require"},
        {.address = "postgresql://a:b@host/db?password=c",
         .shown = "postgresql://a:***@host/db?password=***"},
        // An '@' after the path is no user's: nothing before it is a password.
        {.address = "postgresql://host:5432/db@x", .shown = "postgresql://host:5432/db@x"},
        {.address = "/var/lib/mv/mvserver.db", .shown = "/var/lib/mv/mvserver.db"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(redactedAddress(k.address), k.shown) << k.address;
    // Nor is a password shown when the database cannot be reached.
    std::string error;
    EXPECT_FALSE(
        openSqlDatabase("postgresql://mv:s3cret@127.0.0.1:1/mv?connect_timeout=2", &error));
    EXPECT_NE(error.find("postgresql://mv:***@127.0.0.1:1/mv"), std::string::npos) << error;
    EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
}

TEST(SqlSeam, TimesAreKeptAsUtcTextAndShownInLocalTime) {
    const char* const oldZone = std::getenv("TZ");
    const std::string kept = oldZone ? oldZone : "";
    ::setenv("TZ", "Asia/Jakarta", 1); // UTC+7, no summer time
    ::tzset();
    EXPECT_EQ(utcText(0), "1970-01-01 00:00:00");
    EXPECT_EQ(utcText(1765843199), "2025-12-15 23:59:59");
    EXPECT_EQ(localText("2025-12-15 23:59:59"), "2025-12-16 06:59:59");
    EXPECT_EQ(localText("2025-12-31 17:00:00", "%d-%m %H:%M:%S"), "01-01 00:00:00");
    for (const char* bad : {"", "2025-12-15", "2025-12-15 23:59:59x", "garbage"})
        EXPECT_EQ(localText(bad), "") << bad;
    if (oldZone)
        ::setenv("TZ", kept.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST(SqlSeam, TextComesBackByteForByte) {
    QTemporaryDir dir;
    Store store;
    ASSERT_FALSE(store.open(test::freshDatabase(dir)).has_value());
    const int64_t id = *store.createAccount("budi", "hash", 0);
    std::string every;
    for (int c = 1; c < 256; ++c)
        every += static_cast<char>(c);
    ASSERT_TRUE(store.addChatLine(id, "budi", every));
    ASSERT_EQ(store.chatLines(id, 1).size(), 1u);
    EXPECT_EQ(store.chatLines(id, 1)[0].text, every);
    // A NUL would be cut off by one database and not the other: it is refused on the one that
    // would cut it, never stored shortened.
    const std::string nul("a\0b", 3);
    if (store.addChatLine(id, "budi", nul)) {
        EXPECT_EQ(store.chatLines(id, 1)[0].text, nul);
    } else {
        EXPECT_EQ(store.dialect(), SqlDialect::Postgres);
    }
}

// What an interrupted transaction's work sees on PostgreSQL: another store's commit between its
// read and its write makes it lose, and it runs again on what is there now.
TEST(SqlSeam, ATransactionThatLosesToAnotherRunsAgainOnWhatIsThereNow) {
    if (!test::onPostgres())
        GTEST_SKIP() << "SQLite takes the write lock at the start "
                        "(Store.ATransactionHoldsTheWriteLockFromItsStart)";
    QTemporaryDir dir;
    const QString where = test::freshDatabase(dir);
    Store server;
    Store operatorSide;
    ASSERT_FALSE(server.open(where).has_value());
    ASSERT_FALSE(operatorSide.open(where).has_value());
    const int64_t id = *server.createAccount("budi", "hash", 500);
    int runs = 0;
    std::vector<int64_t> seen;
    EXPECT_TRUE(server.transaction([&] {
        ++runs;
        Account a = *server.accountById(id);
        seen.push_back(a.bonus);
        if (runs == 1) {
            EXPECT_TRUE(operatorSide.grantBonus(id, 5));
        }
        a.balance -= 100;
        LedgerEntry e{.account = id, .kind = "x", .balanceDelta = -100, .houseDelta = 100};
        return server.saveAccount(a) && server.addLedger(e) && server.addHouse(100);
    }));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(seen, (std::vector<int64_t>{0, 5}));
    EXPECT_EQ(server.accountById(id)->bonus, 5);
    EXPECT_EQ(server.accountById(id)->balance, 400);
    EXPECT_EQ(server.audit(), std::vector<std::string>{});

    // One that loses every time gives up after its last attempt, and keeps nothing.
    runs = 0;
    EXPECT_FALSE(server.transaction([&] {
        ++runs;
        Account a = *server.accountById(id);
        EXPECT_TRUE(operatorSide.grantBonus(id, 1));
        a.balance -= 100;
        LedgerEntry e{.account = id, .kind = "x", .balanceDelta = -100, .houseDelta = 100};
        return server.saveAccount(a) && server.addLedger(e) && server.addHouse(100);
    }));
    EXPECT_EQ(runs, kTransactionAttempts);
    EXPECT_EQ(server.accountById(id)->balance, 400);
    EXPECT_EQ(server.accountById(id)->bonus, 5 + kTransactionAttempts);
    EXPECT_EQ(server.audit(), std::vector<std::string>{});
}

// A statement that fails inside a transaction whose work goes on regardless: on PostgreSQL the
// transaction is then void, and its COMMIT must not be taken for a commit.
TEST(SqlSeam, AFailedStatementLeavesNothingAndIsNotReportedAsCommitted) {
    QTemporaryDir dir;
    Store store;
    ASSERT_FALSE(store.open(test::freshDatabase(dir)).has_value());
    const int64_t id = *store.createAccount("budi", "hash", 500);
    const bool committed = store.transaction([&] {
        Account a = *store.accountById(id);
        a.bonus = 7;
        EXPECT_TRUE(store.saveAccount(a));
        Stmt belowZero(store.database(), "UPDATE accounts SET balance = -1 WHERE id = ?");
        EXPECT_FALSE(belowZero.bind(1, id).run());
        return true;
    });
    if (store.dialect() == SqlDialect::Postgres) {
        EXPECT_FALSE(committed);
        EXPECT_EQ(store.accountById(id)->bonus, 0);
    } else {
        // SQLite fails the statement alone, and the rest commits.
        EXPECT_TRUE(committed);
    }
}

TEST(SqlSeam, AServerThatLostItsDatabaseConnectionMakesItAgain) {
    if (!test::onPostgres())
        GTEST_SKIP() << "PostgreSQL's own";
    QTemporaryDir dir;
    const QString where = test::freshDatabase(dir);
    Store store;
    ASSERT_FALSE(store.open(where).has_value());
    const int64_t id = *store.createAccount("budi", "hash", 500);
    ASSERT_TRUE(store.accountById(id).has_value());
    // The operator ends every session of the database; the server's statements were prepared
    // on the session that went.
    Store other;
    ASSERT_FALSE(other.open(where).has_value());
    Stmt kill(other.database(), "SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                "WHERE datname = current_database() AND pid != pg_backend_pid()");
    ASSERT_TRUE(kill.next());
    EXPECT_GE(kill.integer(0), 1);
    // The first statement after may fail; the next ones work on a new session.
    store.accountById(id);
    ASSERT_TRUE(store.accountById(id).has_value());
    EXPECT_TRUE(store.grantBonus(id, 3));
    EXPECT_EQ(store.accountById(id)->bonus, 3);
    EXPECT_EQ(store.audit(), std::vector<std::string>{});
}
