#pragma once

#include <cstdint>
#include <string>

namespace mv::server {

// The database keeps times as UTC text, "yyyy-mm-dd hh:mm:ss", which sorts as time does and
// reads the same in every database.
std::string utcText(int64_t secondsSinceEpoch);
// A stored UTC time in local time, in strftime's format; empty when it is no time.
std::string localText(const std::string& utc, const char* format = "%Y-%m-%d %H:%M:%S");

} // namespace mv::server
