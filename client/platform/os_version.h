#pragma once

#include <cstdint>
#include <string>

namespace mv::platform {

// The system's extended version record.
struct OsVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    uint16_t servicePackMajor = 0;
    uint16_t servicePackMinor = 0;
    uint16_t suiteMask = 0;
    bool workstation = true; // product type: workstation, else a server
};

inline constexpr uint16_t kSuitePersonal = 0x200;

// "Windows 7 SP1 (v6.1.7601)" and the like; systems outside the table give
// "Unrecognized Version".
std::string OsName(const OsVersion& v);

// False only for Windows 7: it decides where the table window runs its scrolling text.
bool IsNewWindows(const std::string& osName);

// The record of the running system; zeros on systems that have none.
OsVersion systemOsVersion();

} // namespace mv::platform
