/*
 * Gives the request handlers their rate checks, the player's seat and the lobby list. The checks
 * pass the current time to limiters built from the options. Seats and lists are read from the
 * store at each call, so they show what it holds at that moment.
 */
#include "server/context.h"

#include "protocol/table_list.h"
#include "server/handler_support.h"

#include <QDateTime>

namespace mv::server {

namespace {
std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

// given is moved from first, so the other members read options, which is declared before them. The
// interval is widened before the multiplication so that it can't overflow an int.
Context::Context(Store& db, ServerOptions given)
    : store(db), options(std::move(given)), dealer(options.seed ? Dealer(*options.seed) : Dealer()),
      m_registrations(options.accountRequestsPerMinute), m_resets(options.accountRequestsPerMinute),
      m_chat(options.chatBurst, qint64(options.chatIntervalSeconds) * 1000) {}

bool Context::allowAccountRequest(const Session& s, AccountRequest kind) {
    // Sessions without a socket (tests, fuzzing) have no address and are not limited.
    const QString address = s.peer;
    // Two limiters, so that registrations don't use up an address's reset requests.
    RequestLimiter& limiter = kind == AccountRequest::Registration ? m_registrations : m_resets;
    return limiter.allow(address, QDateTime::currentMSecsSinceEpoch());
}

ChatLimiter::Verdict Context::allowChatLine(int64_t account) {
    return m_chat.allow(account, QDateTime::currentMSecsSinceEpoch());
}

std::optional<Seat> Context::seatOf(const Session& s) {
    std::optional<Account> a = store.accountById(s.account);
    // Table number 0 means the account has no seat.
    std::optional<TableRow> t = a && a->tableNumber ? store.table(a->tableNumber) : std::nullopt;
    if (!t)
        return std::nullopt;
    // Parsed before the account is moved into the seat below.
    Round r = Round::parse(a->round);
    return Seat{std::move(*a), std::move(*t), std::move(r)};
}

std::string Context::tableList(std::string_view tableClass) {
    std::string body;
    for (const TableRow& t : store.tablesOfClass(std::string(tableClass))) {
        std::string player;
        if (t.seatedAccount) {
            if (const auto a = store.accountById(t.seatedAccount))
                player = upper(a->name).substr(0, 20);
        }
        // Specials: the newest four, a separator, the four before them.
        const std::string& sp = t.specials;
        // The newest special is last in the string, and both parts are reversed to put it first.
        // "abcdef" gives recent "cdef" and older "ab", sent as "fedc/ba"; with four or fewer,
        // nothing follows the slash.
        const size_t n = sp.size();
        const std::string recent = sp.substr(n > 4 ? n - 4 : 0);
        const std::string older =
            n > 4 ? sp.substr(n > 8 ? n - 8 : 0, std::min<size_t>(4, n - 4)) : "";
        const std::string specials = std::string(recent.rbegin(), recent.rend()) + "/" +
                                     std::string(older.rbegin(), older.rend());
        // Index 0 stays 0; the loop fills 1 to 4, each held to the cap.
        std::array<int, 5> jackpots{};
        for (size_t k = 1; k <= 4; ++k)
            jackpots[k] = std::min(t.jackpot[k], kJackpotCap);
        body += protocol::encodeTableRecord({.number = static_cast<uint16_t>(t.number),
                                             .playerStatus = 1,
                                             .player = player,
                                             .jackpots = jackpots,
                                             .specials = specials});
    }
    return body;
}

} // namespace mv::server
