#pragma once

#include "protocol/game_facts.h"
#include "server/sql_database.h"
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mv::server {

inline constexpr int kSchemaVersion = 6;

struct Account {
    int64_t id = 0;
    std::string name;
    int64_t balance = 0; // money
    int64_t bonus = 0;
    int tableNumber = 0;       // 0 = not seated
    int64_t credit = 0;        // credits at the seated table
    std::string round;         // the round in progress, serialized; empty when none
    std::string bankAccount;   // where withdrawals are paid
    std::string phone;         // asked for with a transfer
    int64_t bonusProgress = 0; // money bet since the last bonus was earned
    // What a player gave at registration; empty for accounts the operator made.
    std::string holder; // the bank account holder's name
    std::string email;
    std::string bank;
    std::string sponsor;
    std::string registeredAt; // "yyyy-mm-dd hh:mm:ss", UTC
};

// A new player's account as the registration gives it.
struct Registration {
    std::string name;
    std::string pwHash;
    std::string phone;
    std::string bankAccount;
    std::string holder;
    std::string email;
    std::string bank;
    std::string sponsor;
};

enum class RegisterResult { Registered, NameTaken, BankAccountTaken, Failed };

// A player's request for a new password, for the operator to follow up.
struct ResetRequest {
    int64_t id = 0;
    std::string when; // local date and time
    std::string holder;
    std::string bankAccount;
    std::string account; // the matching account's name; empty when none matched
    bool done = false;
};

// One line of a player's chat with the operator.
struct ChatRecord {
    std::string when; // local date and time
    std::string speaker;
    std::string text;
};

struct TableRow {
    int number = 0;
    std::string tableClass;       // "500", "250", ... as the lobby names it
    int unit = 1;                 // money per credit
    std::array<int, 5> jackpot{}; // 1..4, credits
    std::string specials;         // the special-result characters, newest last
    int64_t rounds = 0;
    int64_t seatedAccount = 0; // 0 = free
};

// One movement of money: what changed where, in money for balances and the house, in credits
// for the table credit and the jackpots (which the table's unit turns into money).
struct LedgerEntry {
    int64_t account = 0;
    int table = 0;
    std::string kind;
    int64_t balanceDelta = 0;
    int64_t creditDelta = 0;
    std::array<int64_t, 5> jackpotDelta{};
    int64_t houseDelta = 0;
    int64_t bonusDelta = 0;   // money
    int64_t outsideDelta = 0; // money that left the game (withdrawals)
};

// One line of a player's bank history.
struct BankRecord {
    std::string when; // local date and time, "yyyy-mm-dd hh:mm:ss"
    std::string kind; // "DEP", "WDR0" (pending), "WDR1" (paid), "WDR" (refused), "TR TO", ...
    std::string other;
    int64_t amount = 0;
};

// A withdrawal and what became of it.
struct Withdrawal {
    enum Status { Pending = 0, Paid = 1, Refused = 2 };
    int64_t id = 0;
    std::string when;
    std::string account;
    int64_t amount = 0;
    Status status = Pending;
};

// One of a player's past rounds, in credits.
struct GameRecord {
    std::string when; // local time, "dd-mm hh:mm:ss"
    int table = 0;
    int64_t bet = 0; // the round's total bet
    int64_t win = 0;
    int64_t creditBefore = 0;
    int64_t creditAfter = 0;
    std::string cards; // the seven card codes by their places at the table, joined by '|'
    int row = 0;       // 0: no hand
    bool pure = false;
    bool jackpot = false;
};

// A hand of the jackpot rows, kept with its table.
struct SpecialResult {
    std::string when;   // local date and time, "yyyy-mm-dd hh:mm:ss"
    std::string kind;   // "RFx", "NJ4Kx", "jSFx", ...
    std::string player; // the account's name
    int64_t bet = 0;    // credits
    int64_t score = 0;  // the round's win, credits
    std::string cards;
};

// The stand-in server's database. Every change of money is one transaction that also writes
// its ledger entry. One implementation over the narrow SQL seam (SqlDatabase), its parts by
// concern: accounts (store_accounts.cpp), tables, seats and the holdings of money
// (store_tables.cpp), the bank and the bonus (store_bank.cpp), the game history
// (store_history.cpp), chat and reset requests (store_messages.cpp), the audit
// (store_audit.cpp), the schema (store_schema.cpp).
class Store {
public:
    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    // Opens (and on first use creates) the database: a postgresql:// address, or an SQLite
    // file. An error text when it cannot; it never holds the address's password.
    std::optional<QString> open(const QString& where);
    SqlDatabase& database() const { return *m_db; }
    SqlDialect dialect() const { return m_db->dialect(); }

    // Runs work in one transaction; rolls back when it returns false or throws. What work reads
    // stays true until it commits, whatever another process (the operator's commands, another
    // front-end) does: SQLite takes the write lock at the start; on PostgreSQL the transaction
    // is serializable, and work runs again, up to kTransactionAttempts times in all, when it
    // lost to another's. So work reads money inside it and sets what it reports afresh each
    // time. Nested calls fail.
    bool transaction(const std::function<bool()>& work);
    // Called just before each transaction takes the lock: where another process's commit can
    // fall between two of ours (tests put one there).
    std::function<void()> beforeTransaction;

    std::optional<Account> accountByName(const std::string& name);
    std::optional<Account> accountById(int64_t id);
    std::optional<std::string> passwordHash(int64_t account);
    std::vector<int64_t> accountIds();
    // Tables held for an account that is not seated at them.
    std::vector<int> strayTableHolds();
    // Creates an account with a starting balance given by the house.
    std::optional<int64_t> createAccount(const std::string& name, const std::string& pwHash,
                                         int64_t balance);
    bool setPasswordHash(int64_t account, const std::string& pwHash);
    bool setBankDetails(int64_t account, const std::string& bankAccount, const std::string& phone);
    // A new player's account, with a balance of 0, unless its name (without regard to case) or
    // its bank account number is another account's already.
    RegisterResult registerAccount(const Registration& r, int64_t* id = nullptr);
    bool bankAccountTaken(const std::string& bankAccount);
    // Infiniti credit given by the house.
    bool grantBonus(int64_t account, int64_t amount);
    bool saveAccount(const Account& a);

    std::optional<TableRow> table(int number);
    std::vector<TableRow> tablesOfClass(const std::string& tableClass);
    bool saveTable(const TableRow& t);

    bool addLedger(const LedgerEntry& e);
    int64_t house();
    bool addHouse(int64_t delta);
    int64_t outside();
    bool addOutside(int64_t delta);

    // The bank history, newest first; the id of a new line, or nothing.
    std::vector<BankRecord> bankHistory(int64_t account, int limit);
    std::optional<int64_t> addBankHistory(int64_t account, const std::string& kind,
                                          const std::string& other, int64_t amount,
                                          int64_t balanceAfter);
    bool setBankHistoryKind(int64_t line, const std::string& kind);
    std::optional<int64_t> addWithdrawal(int64_t account, int64_t amount, int64_t historyLine);
    std::vector<Withdrawal> withdrawals();
    // What the operator did with a pending withdrawal; false when it is not pending.
    bool settleWithdrawal(int64_t id, bool paid);

    // Which of the house's rows this store moves (a PostgreSQL database has kHouseRows, one
    // for each front-end; SQLite's one). Its sum is the house's money.
    void useHouseRow(int row) { m_houseRow = row; }

    // The sum that never changes: balances, table credits, jackpots and the house, in money.
    int64_t totalMoney();
    // What is wrong with the money and the seats, one line each; empty when all is sound:
    // nothing below zero, every credit at a table, seats held both ways, the holdings adding
    // up to zero, every ledger entry balanced, and every holding equal to its ledger.
    std::vector<std::string> audit();

    bool addGameHistory(int64_t account, int table, int bet, int64_t win, int64_t creditBefore,
                        int64_t creditAfter, const std::string& cards, int row, bool pure,
                        bool jackpot);
    // A player's latest rounds, newest first.
    std::vector<GameRecord> gameHistory(int64_t account, int limit);
    bool addSpecial(int table, int64_t account, const std::string& kind, int bet, int64_t score,
                    const std::string& cards);
    // A table's latest special results, newest first.
    std::vector<SpecialResult> specials(int table, int limit);

    // Matched to the account whose holder and bank account number they are: one pending per
    // account, the newer replacing the older. Those that match none are kept for the operator
    // to see, the newest kUnmatchedResetsKept of them. Pending ones older than
    // kResetRequestMaxAge go; of the dealt-with ones the newest kResetRequestsKept stay.
    bool addResetRequest(const std::string& holder, const std::string& bankAccount);
    std::vector<ResetRequest> resetRequests(bool pendingOnly);
    // The operator has dealt with it; false when there is no such pending request.
    bool closeResetRequest(int64_t id);
    // Seconds since the epoch, as the reset requests are dated and aged (tests set it); none:
    // the system's clock.
    std::function<int64_t()> clock;

    // The latest kChatLinesKept lines of each player are kept.
    bool addChatLine(int64_t account, const std::string& speaker, const std::string& text);
    // A player's latest chat lines, newest first.
    std::vector<ChatRecord> chatLines(int64_t account, int limit);

private:
    bool createSchema();
    bool createPostgresSchema();
    bool upgradeSchema(int from);
    bool addMissingSeedEntries();
    bool keepPhoneDigits();
    bool seedTables();
    int schemaVersion();
    int64_t now() const;

    std::unique_ptr<SqlDatabase> m_db;
    int m_houseRow = 1;
};

inline constexpr int kHouseRows = 16; // on PostgreSQL

inline constexpr int kTransactionAttempts = 5;

// The class of a table number, and a class by its text; nothing for neither.
const protocol::TableClass* classOfTable(int number);
const protocol::TableClass* classByName(std::string_view tableClass);

inline constexpr int kResetRequestsKept = 1000;
inline constexpr int kUnmatchedResetsKept = 100;
inline constexpr int64_t kResetRequestMaxAge = 7 * 24 * 60 * 60; // seconds
inline constexpr int kChatLinesKept = 500;

// Jackpot seeds per row, in credits.
inline constexpr std::array<int, 5> kJackpotSeed = {0, 5000, 3000, 2000, 1000};

} // namespace mv::server
