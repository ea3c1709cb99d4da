#include "server/store_time.h"

#include <cstdio>
#include <ctime>

namespace mv::server {

std::string utcText(int64_t secondsSinceEpoch) {
    const std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm u{};
    if (!gmtime_r(&t, &u))
        return {};
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S", &u);
    return out;
}

std::string localText(const std::string& utc, const char* format) {
    std::tm u{};
    char rest = 0;
    if (std::sscanf(utc.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &u.tm_year, &u.tm_mon, &u.tm_mday,
                    &u.tm_hour, &u.tm_min, &u.tm_sec, &rest) != 6)
        return {};
    u.tm_year -= 1900;
    u.tm_mon -= 1;
    const std::time_t t = timegm(&u);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return {};
    char out[64];
    return std::strftime(out, sizeof out, format, &local) ? out : std::string();
}

} // namespace mv::server
