/*
 * Collects the machine's network adapters and picks one hardware address from them as text.
 * systemAdapters does the reading and ReadMacAddress the choosing, so the choice depends on
 * nothing but the list it is given. Adapters are sorted out by name prefix, type and state before
 * their addresses compete.
 */
#include "client/platform/mac_address.h"

#include <QNetworkInterface>

#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace mv::platform {

namespace {
// Compares beginnings only, so "br" covers "br0" but not "virbr0", which needs its own prefix. A
// name shorter than the prefix simply does not match.
bool named(const std::string& name, std::initializer_list<std::string_view> prefixes) {
    for (std::string_view p : prefixes) {
        if (std::string_view(name).substr(0, p.size()) == p)
            return true;
    }
    return false;
}

std::string format(const std::array<uint8_t, 6>& a) {
    // Six pairs of digits and five dashes make 17 characters, plus the terminator.
    char buf[18];
    std::snprintf(buf, sizeof buf, "%02X-%02X-%02X-%02X-%02X-%02X", a[0], a[1], a[2], a[3], a[4],
                  a[5]);
    return buf;
}
} // namespace

bool isVirtualMachineAdapter(const Adapter& a) {
    return named(a.name, {"vboxnet", "vmnet"});
}

bool isCandidate(const Adapter& a) {
    if (!a.up || a.type == Adapter::Type::Virtual || isVirtualMachineAdapter(a))
        return false;
    return !named(a.name, {"br", "virbr", "veth", "docker", "tun", "tap", "vnet", "lxc", "wg"});
}

std::string ReadMacAddress(const AdapterList& list) {
    if (list.recordCount <= 0 || !list.adapters)
        return {};
    std::string result = "not found (" + std::to_string(list.recordCount) + ")";
    std::optional<std::string> wireless, ethernet, other;
    bool virtualSeen = false;
    int walked = 0;
    for (const Adapter& a : *list.adapters) {
        // The record count caps the walk even if the list is longer.
        if (walked++ >= list.recordCount)
            break;
        // Noted before the candidate test, which rejects these adapters and would hide them.
        virtualSeen |= isVirtualMachineAdapter(a);
        if (!isCandidate(a))
            continue;
        const std::string text = format(a.address);
        // A later adapter overwrites an earlier one of its type: with eth0 and eth1 both up,
        // eth1's address stays.
        switch (a.type) {
        case Adapter::Type::Wireless: wireless = text; break;
        case Adapter::Type::Ethernet: ethernet = text; break;
        case Adapter::Type::Other:
        case Adapter::Type::Virtual: other = text; break;
        }
    }
    if (wireless)
        result = *wireless;
    else if (ethernet)
        result = *ethernet;
    else if (other)
        result = *other;
    // The marker goes in front of whatever was found, so two records without a candidate can give
    // "VMnot found (2)".
    return (virtualSeen ? std::string(kVirtualMachineMarker) : std::string()) + result;
}

AdapterList systemAdapters() {
    AdapterList list;
    std::vector<Adapter> adapters;
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        if (nic.type() == QNetworkInterface::Loopback ||
            nic.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        // Counted before the address is checked, so adapters skipped below still show in the "not
        // found" number.
        ++list.recordCount;
        const QStringList parts = nic.hardwareAddress().split(QLatin1Char(':'));
        // An adapter without a hardware address splits into one empty part and is left out here.
        if (parts.size() != 6)
            continue;
        Adapter a;
        bool ok = true;
        for (int i = 0; i < 6 && ok; ++i)
            a.address[static_cast<size_t>(i)] = static_cast<uint8_t>(parts[i].toUInt(&ok, 16));
        if (!ok)
            continue;
        switch (nic.type()) {
        case QNetworkInterface::Ethernet: a.type = Adapter::Type::Ethernet; break;
        case QNetworkInterface::Wifi: a.type = Adapter::Type::Wireless; break;
        case QNetworkInterface::Virtual: a.type = Adapter::Type::Virtual; break;
        default: a.type = Adapter::Type::Other; break;
        }
        a.name = nic.name().toStdString();
        a.up = nic.flags().testFlag(QNetworkInterface::IsUp);
        adapters.push_back(a);
    }
    list.adapters = std::move(adapters);
    return list;
}

} // namespace mv::platform
