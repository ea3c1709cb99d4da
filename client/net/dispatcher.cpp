/*
 * Turns each message text the connection hands over into one handler call, chosen by the letters
 * at its start. A few heads are matched first and their text passed on raw; the rest is split into
 * fields and looked up in a constant table whose entries lead either to a registered owner or to a
 * method of the dispatcher itself. Handlers run synchronously inside HandleServerMessage, and one
 * that opens a nested event loop can cause it to be entered again, which works because each call
 * keeps its parsing state in locals. Messages with no matching head or no registered owner are
 * dropped silently.
 */
#include "client/net/dispatcher.h"

#include "protocol/replies.h"

#include <cstdint>

namespace mv::net {

namespace {

// Folds ASCII letters only and ignores the locale: 'A' (65) becomes 'a' (97), while digits,
// punctuation and bytes above 127 come back unchanged.
constexpr char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Case-insensitive test of the first characters of text against a lower-case prefix.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    // Without this check a text shorter than the prefix would be read past its end below.
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // Only text is folded, so a prefix containing a capital could never match.
        if (lower(text[i]) != prefix[i])
            return false;
    }
    return true;
}

// Heads of up to four characters packed into one number, lower-cased, for lookup.
constexpr uint32_t key(std::string_view head) {
    // Each character shifts the earlier ones up by eight bits: "wg" and "WG" both give 0x7767. A
    // fifth character would push the first out of the 32 bits, so longer heads could collide.
    uint32_t k = 0;
    for (char c : head)
        k = k << 8 | static_cast<unsigned char>(lower(c));
    return k;
}

using H = InboundHandlers;

} // namespace

// Calls one handler of a registered owner; unregistered owners let the message pass.
template <auto Owner, auto Method> void Dispatcher::call(const protocol::Fields& f) {
    // The owner is looked up at each call, so one registered or replaced through handlers() takes
    // effect from the next message.
    if (auto* owner = m_handlers.*Owner)
        (owner->*Method)(f);
}

// A route for the reply type R: its head, and only the fields it has reach the handler.
template <typename R> constexpr Dispatcher::Route Dispatcher::route(Call call) {
    return {key(R::kHead), protocol::fieldCount<R>(), call};
}

using namespace protocol;

// The inbound catalogue after the raw heads: reply type, handler.
const Dispatcher::Route Dispatcher::kRoutes[] = {
    route<BonusTransferReply>(&Dispatcher::call<&H::bonus, &BonusInbound::BonusTransferReply>),
    route<BonusBalanceReply>(&Dispatcher::call<&H::bonus, &BonusInbound::BonusBalance>),
    route<OperatorNameReply>(&Dispatcher::call<&H::chat, &ChatInbound::OperatorName>),
    route<CoinOutReply>(&Dispatcher::call<&H::round, &RoundInbound::CoinOutReply>),
    route<HeartbeatReply>(&Dispatcher::ignore),
    route<GantungTimeoutReply>(&Dispatcher::gantung),
    route<RegistrationReply>(&Dispatcher::call<&H::account, &AccountInbound::RegistrationReply>),
    route<ResetReply>(&Dispatcher::call<&H::account, &AccountInbound::ResetReply>),
    route<RoundResult>(&Dispatcher::call<&H::round, &RoundInbound::RoundResult>),
    route<DoubleCards>(&Dispatcher::call<&H::round, &RoundInbound::DoubleCards>),
    route<DoubleAnswer>(&Dispatcher::call<&H::round, &RoundInbound::DoubleAnswer>),
    route<CoinInReply>(&Dispatcher::call<&H::round, &RoundInbound::CoinInReply>),
    route<LoginReply>(&Dispatcher::call<&H::login, &LoginInbound::LoginReply>),
    route<RoundJoin>(&Dispatcher::call<&H::round, &RoundInbound::RoundJoin>),
    route<RoundReplay>(&Dispatcher::call<&H::round, &RoundInbound::RoundReplay>),
    route<RoundResumeDouble>(&Dispatcher::call<&H::round, &RoundInbound::RoundResumeDouble>),
    route<PasswordChangeReply>(
        &Dispatcher::call<&H::account, &AccountInbound::PasswordChangeReply>),
    route<LogoutReply>(&Dispatcher::call<&H::connection, &ConnectionInbound::LogoutReply>),
    route<BankHistoryReply>(&Dispatcher::call<&H::bank, &BankInbound::BankHistory>),
    route<WithdrawReply>(&Dispatcher::call<&H::bank, &BankInbound::BankReply>),
    route<TransferReply>(&Dispatcher::call<&H::bank, &BankInbound::BankReply>),
    route<BalanceNotice>(&Dispatcher::call<&H::bank, &BankInbound::BalanceNotice>),
    route<ChatLineReply>(&Dispatcher::call<&H::chat, &ChatInbound::ChatLine>),
    route<TickerReply>(&Dispatcher::call<&H::ticker, &TickerInbound::Ticker>),
    route<protocol::ServerNotice>(&Dispatcher::ServerNotice),
    route<UpdateReply>(&Dispatcher::call<&H::update, &UpdateInbound::UpdateNotice>),
    route<ChatSwitchReply>(&Dispatcher::ChatSwitch),
    route<AcceptedReply>(&Dispatcher::ignore), // nothing to do
};

// GantungTimeout takes no fields, so it does not fit the call template and needs this adapter.
void Dispatcher::gantung(const protocol::Fields&) {
    if (m_handlers.connection)
        m_handlers.connection->GantungTimeout();
}

// Only a reference is kept: events must outlive the dispatcher.
Dispatcher::Dispatcher(ConnectionEvents& events) : m_events(events) {}

// The text views a string local to Connection::dispatchNext, so a handler that needs part of it
// after returning must copy it.
void Dispatcher::HandleServerMessage(std::string_view text) {
    // Raw heads: their bodies are read by position or by their own grammar, never split here.
    if (text.size() >= 2 && text[1] == ':') {
        // Other one-letter heads, such as "u:", leave the switch and go on to the table.
        switch (lower(text[0])) {
        case 'a':
            if (m_handlers.lobby)
                m_handlers.lobby->TableList(text);
            // Returns even without an owner, so a raw body never reaches the splitter.
            return;
        case 'b':
            if (m_handlers.lobby)
                m_handlers.lobby->SeatReply(text);
            return;
        case 'c':
            if (m_handlers.specialResults)
                m_handlers.specialResults->SpecialResults(text);
            return;
        case 'd':
            // Unlike the three cases above, which pass the whole text, this one strips the two
            // characters of the head.
            if (m_handlers.round)
                m_handlers.round->StageCards(text.substr(2));
            return;
        default: break;
        }
    }
    if (startsWithNoCase(text, "his:")) {
        if (m_handlers.history)
            m_handlers.history->GameHistory(text.substr(4));
        return;
    }

    protocol::SplitText msg = protocol::SplitMessage(text);
    if (msg.head.empty() || msg.head.size() > 3)
        return;
    // Both sides go through key(), so the case of the received head does not matter.
    const uint32_t k = key(msg.head);
    // The first match wins: a second route with the same head would never be reached.
    for (const Route& r : kRoutes) {
        if (r.key == k) {
            msg.fields.limitTo(r.fields); // a handler is passed only the fields it takes
            (this->*r.call)(msg.fields);
            return;
        }
    }
}

void Dispatcher::ServerNotice(const protocol::Fields& f) {
    const auto m = protocol::decode<protocol::ServerNotice>(f);
    // Any other kind is ignored.
    if (m.kind.empty() || m.kind == "1") {
        m_events.serverNotice(m.text, m.kind);
    } else if (m.kind == "2") {
        // Not reported to m_events here: the connection closes its socket first and then reports
        // the closing itself.
        if (m_handlers.connection)
            m_handlers.connection->ServerClosing(m.text);
    }
}

void Dispatcher::ChatSwitch(const protocol::Fields& f) {
    if (!m_handlers.chat)
        return;
    // A value other than "0" or "1" leaves the chat's sending as it was.
    if (f[1] == "0")
        m_handlers.chat->SetSendEnabled(false);
    else if (f[1] == "1")
        m_handlers.chat->SetSendEnabled(true);
}

} // namespace mv::net
