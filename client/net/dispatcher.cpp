/*
 * Routes a received message to at most one handler. HandleServerMessage first tries the heads
 * whose bodies must stay unsplit, then splits the text, packs its head into a number and looks
 * that up in kRoutes, whose entry gives the field limit and the member to call. Owners are read
 * from m_handlers at the moment of the call, so a message for an unregistered one is dropped.
 * Server notices of kind empty or "1" go to m_events instead.
 */
#include "client/net/dispatcher.h"

#include "protocol/replies.h"

#include <cstdint>

namespace mv::net {

namespace {

// Shifts only ASCII capitals, 'A' (65) to 'a' (97), so matching does not depend on the locale.
constexpr char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Case-insensitive test of the first characters of text against a lower-case prefix.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (lower(text[i]) != prefix[i])
            return false;
    }
    return true;
}

// Heads of up to four characters packed into one number, lower-cased, for lookup.
constexpr uint32_t key(std::string_view head) {
    // Each character takes eight bits, the first one highest: "w" gives 0x77 and "wg" gives
    // 0x7767, so the two stay distinct. The cast to unsigned char keeps a byte above 127 from
    // spreading its sign over the bits already packed.
    uint32_t k = 0;
    for (char c : head)
        k = k << 8 | static_cast<unsigned char>(lower(c));
    return k;
}

using H = InboundHandlers;

} // namespace

// Calls one handler of a registered owner; unregistered owners let the message pass.
template <auto Owner, auto Method> void Dispatcher::call(const protocol::Fields& f) {
    if (auto* owner = m_handlers.*Owner)
        (owner->*Method)(f);
}

// The inbound catalogue after the raw heads: head, fields passed, handler.
const Dispatcher::Route Dispatcher::kRoutes[] = {
    {key("tbc"), 3, &Dispatcher::call<&H::bonus, &BonusInbound::BonusTransferReply>},
    {key("bnc"), 1, &Dispatcher::call<&H::bonus, &BonusInbound::BonusBalance>},
    {key("ma"), 1, &Dispatcher::call<&H::chat, &ChatInbound::OperatorName>},
    {key("w"), 2, &Dispatcher::call<&H::round, &RoundInbound::CoinOutReply>},
    {key("y"), 0, &Dispatcher::ignore}, // heartbeat answer
    {key("wg"), 0, &Dispatcher::gantung},
    {key("rb"), 2, &Dispatcher::call<&H::account, &AccountInbound::RegistrationReply>},
    {key("rx"), 2, &Dispatcher::call<&H::account, &AccountInbound::ResetReply>},
    {key("e"), 17, &Dispatcher::call<&H::round, &RoundInbound::RoundResult>},
    {key("f"), 1, &Dispatcher::call<&H::round, &RoundInbound::DoubleCards>},
    {key("g"), 3, &Dispatcher::call<&H::round, &RoundInbound::DoubleAnswer>},
    {key("h"), 2, &Dispatcher::call<&H::round, &RoundInbound::CoinInReply>},
    {key("i"), 11, &Dispatcher::call<&H::login, &LoginInbound::LoginReply>},
    {key("j"), 16, &Dispatcher::call<&H::round, &RoundInbound::RoundJoin>},
    {key("pg"), 24, &Dispatcher::call<&H::round, &RoundInbound::RoundReplay>},
    {key("k"), 18, &Dispatcher::call<&H::round, &RoundInbound::RoundResumeDouble>},
    {key("l"), 1, &Dispatcher::call<&H::account, &AccountInbound::PasswordChangeReply>},
    {key("m"), 2, &Dispatcher::call<&H::connection, &ConnectionInbound::LogoutReply>},
    {key("o"), 4, &Dispatcher::call<&H::bank, &BankInbound::BankHistory>},
    {key("p"), 3, &Dispatcher::call<&H::bank, &BankInbound::BankReply>},
    {key("q"), 3, &Dispatcher::call<&H::bank, &BankInbound::BankReply>},
    {key("r"), 3, &Dispatcher::call<&H::bank, &BankInbound::BalanceNotice>},
    {key("s"), 2, &Dispatcher::call<&H::chat, &ChatInbound::ChatLine>},
    {key("t"), 1, &Dispatcher::call<&H::ticker, &TickerInbound::Ticker>},
    {key("u"), 2, &Dispatcher::ServerNotice},
    {key("au"), 3, &Dispatcher::call<&H::update, &UpdateInbound::UpdateNotice>},
    {key("lc"), 1, &Dispatcher::ChatSwitch},
    {key("kd"), 0, &Dispatcher::ignore}, // accepted; nothing to do
};

// Has its own route because GantungTimeout takes no fields and does not fit the signature that
// call needs.
void Dispatcher::gantung(const protocol::Fields&) {
    if (m_handlers.connection)
        m_handlers.connection->GantungTimeout();
}

// The reference is kept, so events must outlive the dispatcher.
Dispatcher::Dispatcher(ConnectionEvents& events) : m_events(events) {}

void Dispatcher::HandleServerMessage(std::string_view text) {
    // Raw heads: their bodies are read by position or by their own grammar, never split here.
    if (text.size() >= 2 && text[1] == ':') {
        // Heads a to d return even when their owner is unregistered, so their bodies do not reach
        // the splitter; others, such as "e:" or "h:", go on to the table.
        switch (lower(text[0])) {
        case 'a':
            if (m_handlers.lobby)
                m_handlers.lobby->TableList(text);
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
            if (m_handlers.round)
                m_handlers.round->StageCards(text.substr(2));
            return;
        default: break;
        }
    }
    // Has to come before the split, which would cut the history at any semicolon; kRoutes has no
    // "his", so this is the only way to GameHistory.
    if (startsWithNoCase(text, "his:")) {
        if (m_handlers.history)
            m_handlers.history->GameHistory(text.substr(4));
        return;
    }

    protocol::SplitText msg = protocol::SplitMessage(text);
    // A text without a colon comes back with an empty head and ends here. The size limit matches
    // the longest heads in the table and keeps key within 32 bits.
    if (msg.head.empty() || msg.head.size() > 3)
        return;
    const uint32_t k = key(msg.head);
    for (const Route& r : kRoutes) {
        if (r.key == k) {
            msg.fields.limitTo(r.fields); // a handler is passed only the fields it takes
            (this->*r.call)(msg.fields);
            return;
        }
    }
}

// Kind "2" goes to the connection, which owns the socket, rather than straight to m_events; a kind
// other than these three is dropped.
void Dispatcher::ServerNotice(const protocol::Fields& f) {
    const auto m = protocol::decode<protocol::ServerNotice>(f);
    if (m.kind.empty() || m.kind == "1") {
        m_events.serverNotice(m.text, m.kind);
    } else if (m.kind == "2") {
        if (m_handlers.connection)
            m_handlers.connection->ServerClosing(m.text);
    }
}

// Text other than "0" or "1" leaves sending as it was.
void Dispatcher::ChatSwitch(const protocol::Fields& f) {
    if (!m_handlers.chat)
        return;
    if (f[1] == "0")
        m_handlers.chat->SetSendEnabled(false);
    else if (f[1] == "1")
        m_handlers.chat->SetSendEnabled(true);
}

} // namespace mv::net
