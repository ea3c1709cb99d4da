#pragma once

#include "server/context.h"
#include "server/handlers.h"
#include "server/session.h"

#include <string_view>

namespace mv::server {

// Hands each request to the handler of its head, by a table like the client's dispatcher.
// Nothing but a login is taken from a session that has not logged in.
class Router {
public:
    explicit Router(Context& context) : m_cx(context) {}
    void route(Session& s, std::string_view text);

private:
    struct Route {
        std::string_view head;
        bool beforeLogin;
        handlers::Handler handle;
    };
    static const Route kRoutes[];
    Context& m_cx;
};

} // namespace mv::server
