#pragma once

#include "protocol/message.h"
#include "server/context.h"
#include "server/handlers.h"
#include "server/session.h"

#include <string_view>

namespace mv::server {

// Hands each request to the handler of its type, found by the type's head, with its fields
// decoded by the type. Nothing but a login is taken from a session that has not logged in.
class Router {
public:
    explicit Router(Context& context) : m_cx(context) {}
    void route(Session& s, std::string_view text);

private:
    struct Route {
        std::string_view head;
        bool beforeLogin;
        int restField;
        void (*handle)(Context& cx, Session& s, const protocol::Fields& f);
    };
    template <typename Request, void (*Handle)(Context&, Session&, const Request&)>
    static constexpr Route route(bool beforeLogin);
    static const Route kRoutes[];
    Context& m_cx;
};

} // namespace mv::server
