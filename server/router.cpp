#include "server/router.h"

namespace mv::server {

namespace {
void keepAlive(Context&, Session&, const protocol::HeartbeatRequest&) {
    // The heartbeat only keeps the session alive; the listener noted it arrived.
}
} // namespace

template <typename Request, void (*Handle)(Context&, Session&, const Request&)>
constexpr Router::Route Router::route(bool beforeLogin) {
    return {Request::kHead, beforeLogin, protocol::restField<Request>(),
            [](Context& cx, Session& s, const protocol::Fields& f) {
                Handle(cx, s, protocol::decode<Request>(f));
            }};
}

using namespace protocol;

// Requests without a route are ignored. A registration needs no login, and takes one: a player
// registers a friend over the open connection.
const Router::Route Router::kRoutes[] = {
    route<LoginRequest, handlers::Login>(true),
    route<RegisterRequest, handlers::Register>(true),
    route<ResetPasswordRequest, handlers::ResetPassword>(true),
    route<ListTablesRequest, handlers::ListTables>(false),
    route<TakeSeatRequest, handlers::TakeSeat>(false),
    route<CoinInRequest, handlers::CoinIn>(false),
    route<CoinOutRequest, handlers::CoinOut>(false),
    route<StartRoundRequest, handlers::StartRound>(false),
    route<DealRequest, handlers::Deal>(false),
    route<OpenAllRequest, handlers::OpenAll>(false),
    route<DoubleStartRequest, handlers::DoubleStart>(false),
    route<DoubleGuessRequest, handlers::DoubleGuess>(false),
    route<BankOpenedRequest, handlers::BankOpened>(false),
    route<WithdrawRequest, handlers::Withdraw>(false),
    route<TransferRequest, handlers::Transfer>(false),
    route<BonusBalanceRequest, handlers::BonusBalance>(false),
    route<BonusTransferRequest, handlers::BonusTransfer>(false),
    route<HistoryRequest, handlers::GameHistory>(false),
    route<SpecialResultsRequest, handlers::TableSpecials>(false),
    route<LeaveTableRequest, handlers::Logout>(false),
    route<ChangePasswordRequest, handlers::ChangePassword>(false),
    route<GantungCoinRequest, handlers::GantungCoin>(false),
    route<OperatorNameRequest, handlers::OperatorName>(false),
    route<ChatLineRequest, handlers::ChatLine>(false),
    route<HeartbeatRequest, keepAlive>(false),
};

void Router::route(Session& s, std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return;
    std::string_view head = text.substr(0, colon);
    // The lobby's class is asked for with either case of its head.
    if (head == "A")
        head = ListTablesRequest::kHead;
    for (const Route& r : kRoutes) {
        if (r.head != head)
            continue;
        if (r.beforeLogin || s.account)
            r.handle(m_cx, s, SplitMessage(text, r.restField).fields);
        return;
    }
}

} // namespace mv::server
