#include "server/router.h"

namespace mv::server {

namespace {
void keepAlive(Context&, Session&, const protocol::Fields&) {
    // The heartbeat only keeps the session alive; the listener noted it arrived.
}
} // namespace

// Requests without a route are ignored. A registration needs no login, and takes one: a player
// registers a friend over the open connection.
const Router::Route Router::kRoutes[] = {
    {"i", true, handlers::Login},
    {"rb", true, handlers::Register},
    {"rx", true, handlers::ResetPassword},
    {"a", false, handlers::ListTables},
    {"b", false, handlers::TakeSeat},
    {"v", false, handlers::CoinIn},
    {"w", false, handlers::CoinOut},
    {"n", false, handlers::StartRound},
    {"d", false, handlers::Deal},
    {"e", false, handlers::OpenAll},
    {"f", false, handlers::DoubleStart},
    {"g", false, handlers::DoubleGuess},
    {"o", false, handlers::BankOpened},
    {"p", false, handlers::Withdraw},
    {"q", false, handlers::Transfer},
    {"bnc", false, handlers::BonusBalance},
    {"tbc", false, handlers::BonusTransfer},
    {"his", false, handlers::GameHistory},
    {"c", false, handlers::TableSpecials},
    {"m", false, handlers::Logout},
    {"l", false, handlers::ChangePassword},
    {"kk", false, handlers::GantungCoin},
    {"ma", false, handlers::OperatorName},
    {"s", false, handlers::ChatLine},
    {"y", false, keepAlive},
};

void Router::route(Session& s, std::string_view text) {
    // The lobby's class is taken whole, as the client sends it.
    if (text.size() >= 2 && text[1] == ':' && (text[0] == 'a' || text[0] == 'A')) {
        if (s.account)
            handlers::ListTables(m_cx, s, protocol::Fields::of({text.substr(2)}));
        return;
    }
    const protocol::SplitText msg = protocol::SplitMessage(text);
    for (const Route& r : kRoutes) {
        if (r.head != msg.head)
            continue;
        if (r.beforeLogin || s.account)
            r.handle(m_cx, s, msg.fields);
        return;
    }
}

} // namespace mv::server
