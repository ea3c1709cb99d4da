#pragma once

#include <string>
#include <string_view>

namespace mv::server {

// What the operator's stand-in answers a player's chat line, picked by a few Indonesian words
// in it: a greeting, help with the bank, help with the password, or a receipt.
std::string chatBotAnswer(std::string_view player, std::string_view line);

// A chat text as it may be kept and passed on: control characters dropped (the operator reads
// the lines on a terminal), then at most most bytes.
std::string chatText(std::string_view text, size_t most);

} // namespace mv::server
