#pragma once

#include "client/net/connection.h"
#include "client/net/connection_events.h"
#include "client/net/inbound.h"

#include <cstdint>
#include <string_view>

namespace mv::net {

// Recognises the head of each received message and calls the handler of its owner.
class Dispatcher final : public MessageSink {
public:
    // Notices are reported to events; the connection's own messages go to handlers().connection.
    explicit Dispatcher(ConnectionEvents& events);

    InboundHandlers& handlers() { return m_handlers; }

    void HandleServerMessage(std::string_view text) override;

private:
    using Call = void (Dispatcher::*)(const protocol::Fields&);
    struct Route {
        uint32_t key;
        int fields;
        Call call;
    };
    template <typename R> static constexpr Route route(Call call);
    static const Route kRoutes[];

    template <auto Owner, auto Method> void call(const protocol::Fields& f);
    void ignore(const protocol::Fields&) {}
    void gantung(const protocol::Fields&);
    void ServerNotice(const protocol::Fields& f);
    void ChatSwitch(const protocol::Fields& f);

    ConnectionEvents& m_events;
    InboundHandlers m_handlers;
};

} // namespace mv::net
