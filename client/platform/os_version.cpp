/*
 * Reads the system's version numbers, turns them into a display name and judges from such a name
 * whether the system is newer than Windows 7. The judgement works on the text alone, so a change
 * to the wording in baseName can change its answer. Outside Windows the record keeps its zeros,
 * which gives an unrecognized name that counts as new.
 */
#include "client/platform/os_version.h"

#include <QOperatingSystemVersion>
#include <QSysInfo>

#include <algorithm>
#include <cctype>

namespace mv::platform {

namespace {
std::string baseName(const OsVersion& v) {
    const bool ws = v.workstation;
    switch (v.major) {
    case 3: return ws ? "Windows NT 3.5 Workstation" : "Windows NT 3.5 Server";
    case 4: return ws ? "Windows NT 4.0 Workstation" : "Windows NT 4.0 Server";
    case 5:
        if (v.minor == 0)
            return ws ? "Windows 2000 Workstation" : "Windows 2000 Server";
        // Version 5.1 is told apart by the suite mask alone; the workstation flag plays no part.
        if (v.minor == 1)
            return (v.suiteMask & kSuitePersonal) ? "Windows XP Home Edition"
                                                  : "Windows XP Professional";
        if (v.minor == 2)
            return ws ? "Windows XP 64-bit Edition" : "Windows Server 2003";
        break;
    case 6:
        switch (v.minor) {
        case 0: return ws ? "Windows Vista" : "Windows Server 2008";
        case 1: return ws ? "Windows 7" : "Windows Server 2008 R2";
        case 2: return ws ? "Windows 8" : "Windows Server 2012";
        case 3: return ws ? "Windows 8.1" : "Windows Server 2012 R2";
        default: break;
        }
        break;
    // Neither minor nor build is looked at, so all 10.x workstations share one name.
    case 10: return ws ? "Windows 10" : "Windows Server 2016";
    default: break;
    }
    return "Unrecognized Version";
}
} // namespace

std::string OsName(const OsVersion& v) {
    std::string sp;
    // A minor number shows only beside a major one: 1 and 2 give "SP1.2". Without a service pack
    // the text stays empty and two spaces remain before the bracket.
    if (v.servicePackMajor != 0) {
        sp = "SP" + std::to_string(v.servicePackMajor);
        if (v.servicePackMinor > 0)
            sp += "." + std::to_string(v.servicePackMinor);
    }
    return baseName(v) + " " + sp + " (v" + std::to_string(v.major) + "." +
           std::to_string(v.minor) + "." + std::to_string(v.build) + ")";
}

bool IsNewWindows(const std::string& osName) {
    std::string s = osName;
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (size_t at; (at = s.find("windows")) != std::string::npos;)
        s.erase(at, 7);
    // The number at the start of what is left; blanks are skipped, no number reads as 0.
    double value = 0;
    // Zero means the decimal point has not been met; after it, this is the weight of the next
    // digit.
    double scale = 0;
    for (char c : s) {
        if (c == ' ' || c == '\t')
            continue;
        if (c >= '0' && c <= '9') {
            if (scale == 0)
                value = value * 10 + (c - '0');
            else {
                value += (c - '0') * scale;
                scale /= 10;
            }
        } else if (c == '.' && scale == 0) {
            scale = 0.1;
        } else {
            // The first other character ends the number, so in "Windows 7 SP1 (v6.1.7601)" the 's'
            // stops it at 7 and the version in brackets is never reached.
            break;
        }
    }
    // "Windows 8.1" reads as 8.1 and passes. Names with a word first, such as "Windows Vista" or
    // "Windows Server 2008", read as 0 and pass too.
    return value >= 8 || value == 0;
}

OsVersion systemOsVersion() {
    OsVersion v;
#ifdef Q_OS_WIN
    const QOperatingSystemVersion cur = QOperatingSystemVersion::current();
    // Qt reports an unknown part as -1, which would turn into a huge unsigned number without the
    // floor at 0.
    v.major = static_cast<uint32_t>(std::max(0, cur.majorVersion()));
    v.minor = static_cast<uint32_t>(std::max(0, cur.minorVersion()));
    v.build = static_cast<uint32_t>(std::max(0, cur.microVersion()));
    v.workstation = !QSysInfo::productType().contains(QLatin1String("server"), Qt::CaseInsensitive);
#endif
    return v;
}

} // namespace mv::platform
