#pragma once

#include "client/game/table_session.h"

namespace mv::game {

// The tests' way into a session's state, to set up the situation a test starts from and to read
// what moved without going through every input.
class TableSessionAccess {
public:
    static TableState& state(TableSession& session) { return session.m_state; }
};

} // namespace mv::game
