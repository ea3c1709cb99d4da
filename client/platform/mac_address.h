#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mv::platform {

// One entry of the system's adapter list.
struct Adapter {
    enum class Type { Ethernet, Wireless, Other };
    Type type = Type::Other;
    std::array<uint8_t, 6> address{};
    bool virtualMachine = false;
};

// What the system reported: how many adapter records it has room for (0 = none at all) and,
// when the list could be read, the adapters with a hardware address in list order.
struct AdapterList {
    int recordCount = 0;
    std::optional<std::vector<Adapter>> adapters;
};

// Marks the address of a machine that carries a virtual-machine adapter.
inline constexpr const char* kVirtualMachineMarker = "VM";

// The machine identity sent at login: the latest wireless adapter's address, else the latest
// Ethernet one, else the latest other one, as "00-1A-2B-3C-4D-5E". "not found (n)" when the
// list holds no address, empty when the system has no list.
std::string ReadMacAddress(const AdapterList& list);

// The adapters of this machine (loopback left out).
AdapterList systemAdapters();

} // namespace mv::platform
