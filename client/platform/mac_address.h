#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mv::platform {

// One entry of the system's adapter list.
struct Adapter {
    enum class Type { Ethernet, Wireless, Other, Virtual };
    Type type = Type::Other;
    std::array<uint8_t, 6> address{};
    std::string name; // the system's name for it: "eth0", "wlp2s0", "docker0", ...
    bool up = true;
};

// What the system reported: how many adapter records it has room for (0 = none at all) and,
// when the list could be read, the adapters with a hardware address in list order.
struct AdapterList {
    int recordCount = 0;
    std::optional<std::vector<Adapter>> adapters;
};

// Marks the address of a machine that carries a virtual-machine adapter.
inline constexpr const char* kVirtualMachineMarker = "VM";

// Adapters that come and go or change their address (bridges, container and tunnel ends,
// hypervisor host adapters) and adapters that are down are no candidates, so the address
// stays the same from run to run.
bool isCandidate(const Adapter& a);
// A hypervisor's host adapter: its presence marks the address.
bool isVirtualMachineAdapter(const Adapter& a);

// The machine identity sent at login: the latest wireless candidate's address, else the
// latest Ethernet one, else the latest other one, as "00-1A-2B-3C-4D-5E". "not found (n)"
// when the list holds no candidate, empty when the system has no list.
std::string ReadMacAddress(const AdapterList& list);

// The adapters of this machine (loopback left out).
AdapterList systemAdapters();

} // namespace mv::platform
