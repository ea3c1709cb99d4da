#pragma once

#include "server/context.h"

#include <string>
#include <vector>

namespace mv::server {

// Puts every account in a state the handlers can go on from, before any client connects: a
// round left in any phase either resumes where it stood or is settled by the house rules, and
// no seat or credit stays locked. Returns one line per account it had to change.
std::vector<std::string> recoverAtStart(Context& cx);

} // namespace mv::server
