/*
 * Links several server processes through shared PostgreSQL tables for state and NOTIFY for
 * messages. join() opens a second connection for listening, inserts a row whose id marks this
 * process's sessions and messages, then starts to listen; other statements go through the store's
 * connection. Outgoing messages pass through publish(), and receive() parses them on the other
 * side and hands them to the callbacks that are set. beat() must run regularly: it renews the row,
 * clears out dead processes and listens again after a lost connection.
 */
#include "server/cluster.h"

#include "server/pg_database.h"
#include "server/store.h"

#include <QSocketNotifier>
#include <charconv>
#include <libpq-fe.h>

namespace mv::server {

namespace {

// LISTEN gets this name unquoted, which PostgreSQL folds to lower case, while pg_notify takes it
// as a plain string. It has to stay lower case, or the two would name different channels.
constexpr const char* kChannel = "mv_frontends";
// A front-end is alive while its last heartbeat is this recent (database time).
const std::string kAlive =
    "f.heartbeat > now() - interval '" + std::to_string(Cluster::kLeaseSeconds) + " seconds'";
// NOTIFY takes up to 8000 bytes: what is sent to players is far shorter.
constexpr size_t kPayloadMost = 7900;

// Takes a number and the one space after it off the front of rest: "42 hello" gives 42 and leaves
// "hello". With no number, an overflow or no space it returns false and rest is unchanged.
bool parseNumber(std::string_view& rest, int64_t& out) {
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), out);
    if (ec != std::errc() || end == rest.data() + rest.size() || *end != ' ')
        return false;
    rest.remove_prefix(static_cast<size_t>(end - rest.data()) + 1);
    return true;
}

} // namespace

Cluster::Cluster(Store& store, std::unique_ptr<PgDatabase> listener)
    : m_store(store), m_listener(std::move(listener)) {}

Cluster::~Cluster() {
    // Gone at once rather than after the lease: its players may log in elsewhere now.
    if (m_id) {
        Stmt s(m_store.database(), "DELETE FROM frontends WHERE id = ?");
        s.bind(1, m_id).run();
        Stmt sessions(m_store.database(), "DELETE FROM sessions WHERE frontend = ?");
        sessions.bind(1, m_id).run();
    }
}

std::unique_ptr<Cluster> Cluster::join(Store& store, const std::string& address,
                                       const std::string* operatorName, std::string* error) {
    std::unique_ptr<PgDatabase> listener = PgDatabase::open(address, error);
    if (!listener)
        return nullptr;
    std::unique_ptr<Cluster> c(new Cluster(store, std::move(listener)));
    SqlDatabase& db = store.database();
    {
        Stmt s(db, "INSERT INTO frontends DEFAULT VALUES RETURNING id");
        if (!s.next()) {
            *error = "cannot join the front-ends: " + db.error();
            return nullptr;
        }
        // From here on the destructor removes the row again, so the failure return below leaves no
        // front-end behind.
        c->m_id = s.integer(0);
    }
    if (operatorName) {
        Stmt s(db, "INSERT INTO settings (name, value) VALUES ('operator_name', ?) "
                   "ON CONFLICT (name) DO UPDATE SET value = EXCLUDED.value");
        s.bind(1, *operatorName).run();
        c->m_operatorName = *operatorName;
    } else {
        Stmt s(db, "SELECT value FROM settings WHERE name = 'operator_name'");
        if (s.next())
            c->m_operatorName = s.text(0);
    }
    if (!c->listen()) {
        *error = "cannot listen for the other front-ends: " + c->m_listener->error();
        return nullptr;
    }
    c->beat(0);
    return c;
}

bool Cluster::listen() {
    if (!m_listener->exec(std::string("LISTEN ") + kChannel))
        return false;
    // Lets beat() see that the connection was replaced: LISTEN ends with its connection, and the
    // new one has its own socket, which needs a new notifier.
    m_listening = m_listener->generation();
    m_notifier = std::make_unique<QSocketNotifier>(PQsocket(m_listener->connection()),
                                                   QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &Cluster::receive);
    return true;
}

bool Cluster::beat(int watchers) {
    SqlDatabase& db = m_store.database();
    Stmt s(db, "UPDATE frontends SET heartbeat = now(), watchers = ? WHERE id = ?");
    if (!s.bind(1, watchers).bind(2, m_id).run()) {
        // The database is away (or the connection was just lost, and is made again at the
        // next statement): nothing is known of the others, and the sessions stay.
        return true;
    }
    const bool kept = s.changes() == 1;
    if (!kept) {
        // Taken for dead (or the database lost what it had): back, with no session of its own.
        Stmt back(db, "INSERT INTO frontends (id, watchers) VALUES (?, ?) ON CONFLICT (id) DO "
                      "UPDATE SET heartbeat = now(), watchers = EXCLUDED.watchers");
        back.bind(1, m_id).bind(2, watchers).run();
    }
    // Another front-end may have been started with a new name for the operator.
    Stmt name(db, "SELECT value FROM settings WHERE name = 'operator_name'");
    if (name.next())
        m_operatorName = name.text(0);
    // The dead go, and the sessions they held.
    Stmt dead(db, "DELETE FROM frontends f WHERE NOT (" + kAlive + ")");
    dead.run();
    // Runs after the delete above, because it finds sessions by their missing front-end row.
    Stmt orphans(db, "DELETE FROM sessions WHERE frontend NOT IN (SELECT id FROM frontends)");
    orphans.run();
    // A listener that lost its connection listens again on a new one (connection() makes it).
    if (PQstatus(m_listener->connection()) == CONNECTION_OK &&
        m_listener->generation() != m_listening)
        listen();
    return kept;
}

// There is one row per account, so a login here overwrites whichever front-end held it. The row is
// written before the message goes out, so that a front-end acting on the message finds the new
// holder in place.
void Cluster::claimSession(int64_t account, const QString& peer) {
    Stmt s(m_store.database(),
           "INSERT INTO sessions (account, frontend, peer) VALUES (?, ?, ?) ON CONFLICT "
           "(account) DO UPDATE SET frontend = EXCLUDED.frontend, peer = EXCLUDED.peer");
    s.bind(1, account).bind(2, m_id).bind(3, peer.toStdString()).run();
    publish('c', account, {});
}

void Cluster::releaseSession(int64_t account) {
    // The front-end condition matters when the account has since been claimed elsewhere: the row
    // then carries another id, and ending the old session here must not remove it.
    Stmt s(m_store.database(), "DELETE FROM sessions WHERE account = ? AND frontend = ?");
    s.bind(1, account).bind(2, m_id).run();
}

bool Cluster::heldElsewhere(int64_t account) {
    // A dead front-end's row stays until some beat deletes it, so the lease is checked here as
    // well.
    Stmt s(m_store.database(), "SELECT 1 FROM sessions s JOIN frontends f ON f.id = s.frontend "
                               "WHERE s.account = ? AND s.frontend != ? AND " +
                                   kAlive);
    return s.bind(1, account).bind(2, m_id).next();
}

bool Cluster::attendedElsewhere() {
    Stmt s(m_store.database(),
           "SELECT 1 FROM frontends f WHERE f.id != ? AND f.watchers > 0 AND " + kAlive);
    return s.bind(1, m_id).next();
}

void Cluster::publish(char kind, int64_t number, std::string_view text) {
    // "<from> <kind> <number> <text>"
    std::string payload = std::to_string(m_id) + ' ' + kind + ' ' + std::to_string(number) + ' ';
    // Such text is dropped without telling the caller. The prefix needs at most 44 bytes (two
    // numbers of up to 20 characters, the kind and three spaces), so 7900 bytes of text stay under
    // 8000. A NUL would cut the payload short, as it is read back as a C string.
    if (text.size() > kPayloadMost || text.find('\0') != std::string_view::npos)
        return;
    payload.append(text);
    Stmt s(m_store.database(), "SELECT pg_notify(?, ?)");
    s.bind(1, kChannel).bind(2, payload).next();
}

void Cluster::publishToAll(std::string_view text) {
    publish('a', 0, text);
}

void Cluster::publishToAccount(int64_t account, std::string_view text) {
    publish('p', account, text);
}

void Cluster::publishChatLine(std::string_view line) {
    publish('l', 0, line);
}

void Cluster::receive() {
    pg_conn* c = m_listener->connection();
    if (!PQconsumeInput(c)) {
        // Lost: the next heartbeat makes it again and listens anew.
        m_notifier->setEnabled(false);
        return;
    }
    while (PGnotify* n = PQnotifies(c)) {
        std::string_view rest(n->extra);
        int64_t from = 0;
        int64_t number = 0;
        // PostgreSQL also delivers a front-end's own notifications, which the id check skips. "3 p
        // 42 hello" gives from 3, kind 'p', number 42 and the text "hello". A claim has no text
        // but still parses, because publish() puts a space after the number.
        if (parseNumber(rest, from) && from != m_id && rest.size() >= 2 && rest[1] == ' ') {
            const char kind = rest[0];
            rest.remove_prefix(2);
            if (parseNumber(rest, number)) {
                if (kind == 'a' && onToAll)
                    onToAll(rest);
                else if (kind == 'p' && onToAccount)
                    onToAccount(number, rest);
                else if (kind == 'c' && onSessionTaken)
                    onSessionTaken(number);
                else if (kind == 'l' && onChatLine)
                    onChatLine(rest);
            }
        }
        // The text given to a callback points into this notification, so a callback must copy what
        // it keeps.
        PQfreemem(n);
    }
}

std::optional<LoginFailures> Cluster::failures(const QString& address) {
    Stmt s(m_store.database(), "SELECT count, last_ms FROM login_failures WHERE address = ?");
    if (!s.bind(1, address.toStdString()).next())
        return std::nullopt;
    return LoginFailures{.count = static_cast<int>(s.integer(0)), .lastMs = s.integer(1)};
}

void Cluster::setFailures(const QString& address, const LoginFailures& f) {
    Stmt s(m_store.database(),
           "INSERT INTO login_failures (address, count, last_ms) VALUES (?, ?, ?) ON CONFLICT "
           "(address) DO UPDATE SET count = EXCLUDED.count, last_ms = EXCLUDED.last_ms");
    s.bind(1, address.toStdString()).bind(2, f.count).bind(3, f.lastMs).run();
    // Addresses quiet for long go, so the table stays small.
    Stmt old(m_store.database(), "DELETE FROM login_failures WHERE last_ms < ?");
    // The cutoff counts back from the time of this failure, not from the database's clock.
    old.bind(1, f.lastMs - LoginThrottle::kForgetMs).run();
}

void Cluster::forget(const QString& address) {
    Stmt s(m_store.database(), "DELETE FROM login_failures WHERE address = ?");
    s.bind(1, address.toStdString()).run();
}

} // namespace mv::server
