/*
 * Checks how a machine is described and how its keys are numbered: an address text picked from a
 * list of network adapters, a Windows product name made from a version record, and the mapping
 * between characters, Qt keys and Windows virtual-key codes. The cases are mostly tables of
 * hand-made input, so they do not depend on the computer that runs them; two checks use the real
 * adapter list and system version and therefore expect less exact results. The name is also the
 * input of the test for a new Windows, so a change to its wording can change that answer.
 */
#include "client/platform/key_injector.h"
#include "client/platform/mac_address.h"
#include "client/platform/os_version.h"
#include "client/platform/virtual_keys.h"

#include <gtest/gtest.h>

using namespace mv::platform;

namespace {
// Each helper fixes the first five bytes and varies the last, so the expected text shows both the
// kind of adapter chosen and which one of that kind.
Adapter eth(uint8_t last, std::string name = "eth0", bool up = true) {
    return {Adapter::Type::Ethernet, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, last}, std::move(name), up};
}
Adapter wifi(uint8_t last, bool up = true) {
    return {Adapter::Type::Wireless, {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, last}, "wlan0", up};
}
Adapter other(uint8_t last, std::string name = "ppp0") {
    return {Adapter::Type::Other, {0x0A, 0x00, 0x27, 0x00, 0x00, last}, std::move(name), true};
}
// Ruled out by its type, whereas the bridge and container ends in the tables carry ordinary types
// and can be told by name alone.
Adapter tunnel(uint8_t last) {
    return {Adapter::Type::Virtual, {0x0E, 0, 0, 0, 0, last}, "tun0", true};
}
// The count is read before the vector is moved from: a braced list is evaluated from left to
// right, so the order of the two parts matters.
AdapterList listOf(std::vector<Adapter> a) {
    return {static_cast<int>(a.size()), std::move(a)};
}
struct MacCase {
    const char* name;
    AdapterList list;
    std::string expected;
};
} // namespace

TEST(ReadMacAddress, PrefersWirelessThenEthernetThenOther) {
    // The records are optional, and the two ways of having none differ: no value means the query
    // failed and gives an empty text, while an empty vector with a count of 3 gives "not found
    // (3)". The count also limits the search, so a wireless adapter in second place is ignored
    // when the count is 1. A virtual-machine adapter puts VM in front without becoming the address
    // itself.
    const MacCase cases[] = {
        {.name = "wired then wireless",
         .list = listOf({eth(0x5E), wifi(0x01)}),
         .expected = "A0-B1-C2-D3-E4-01"},
        {.name = "wireless then wired",
         .list = listOf({wifi(0x01), eth(0x5E)}),
         .expected = "A0-B1-C2-D3-E4-01"},
        {.name = "two ethernet: the later",
         .list = listOf({eth(0x01), eth(0x02, "eth1")}),
         .expected = "00-1A-2B-3C-4D-02"},
        {.name = "ethernet beats other",
         .list = listOf({other(0x09), eth(0x0F), other(0x07)}),
         .expected = "00-1A-2B-3C-4D-0F"},
        {.name = "only others: the latest",
         .list = listOf({other(0x01), other(0x0B)}),
         .expected = "0A-00-27-00-00-0B"},
        {.name = "a virtual-machine adapter marks the address",
         .list = listOf({eth(0x5E), other(0x01, "vboxnet0")}),
         .expected = "VM00-1A-2B-3C-4D-5E"},
        {.name = "no list at all", .list = AdapterList{0, std::vector<Adapter>{}}, .expected = ""},
        {.name = "second query failed", .list = AdapterList{2, std::nullopt}, .expected = ""},
        {.name = "records without addresses",
         .list = AdapterList{3, std::vector<Adapter>{}},
         .expected = "not found (3)"},
        {.name = "never past the count",
         .list = AdapterList{1, std::vector<Adapter>{eth(0x01), wifi(0x02)}},
         .expected = "00-1A-2B-3C-4D-01"},
    };
    for (const MacCase& c : cases)
        EXPECT_EQ(ReadMacAddress(c.list), c.expected) << c.name;
}

// Adapters that are down, and bridges, container, tunnel and hypervisor ends, are never the
// machine's identity: the address stays the same whichever of them come and go.
TEST(ReadMacAddress, OnlyStableAdaptersThatAreUpAreCandidates) {
    // The unwanted adapters mostly stand after the good one. Among equals the later wins, so
    // docker0 would replace eth0 if it were not ruled out. The number in "not found (2)" counts
    // the whole list, ruled-out adapters included, and the VM mark is added even when no address
    // is found.
    const MacCase cases[] = {
        {"a wireless adapter that is down", listOf({eth(0x01), wifi(0x02, false)}),
         "00-1A-2B-3C-4D-01"},
        {"container and bridge ends after the wired one",
         listOf({eth(0x01), eth(0x02, "docker0"), eth(0x03, "veth12ab"), eth(0x04, "br-9f3c"),
                 eth(0x05, "virbr0")}),
         "00-1A-2B-3C-4D-01"},
        {"tunnels", listOf({other(0x07), tunnel(0x08), other(0x09, "tap0"), other(0x0A, "wg0")}),
         "0A-00-27-00-00-07"},
        {"a down wired adapter beside a container end",
         listOf({eth(0x01, "eth0", false), eth(0x02, "docker0")}), "not found (2)"},
        {"nothing but a hypervisor adapter", listOf({other(0x01, "vmnet8")}), "VMnot found (1)"},
        {"names that only begin like them are kept", listOf({eth(0x0C, "enp3s0")}),
         "00-1A-2B-3C-4D-0C"},
    };
    for (const MacCase& c : cases)
        EXPECT_EQ(ReadMacAddress(c.list), c.expected) << c.name;
}

TEST(ReadMacAddress, SystemListHasTheTextForm) {
    // An address has 17 characters, or 19 with the VM mark, so the last dash is looked for from
    // the end: it is third from last in both. The length is tested first, which keeps the index in
    // range.
    const std::string mac = ReadMacAddress(systemAdapters());
    // Whatever this machine has, the result is one of the three forms.
    const bool address = mac.size() >= 17 && mac[mac.size() - 3] == '-';
    EXPECT_TRUE(mac.empty() || address || mac.rfind("not found (", 0) == 0) << mac;
}

TEST(OsName, EveryRowOfTheTable) {
    struct Case {
        uint32_t major, minor;
        bool workstation;
        uint16_t suite;
        const char* name;
    };
    // For 5.1 the suite mask alone picks the edition: 0x200 gives Home with or without the
    // workstation flag, while 0x100 gives Professional. For the other named versions the flag
    // separates the desktop name from the server name. Major version 3 is accepted with different
    // minors, but 5.3, 6.4 and 11.0 are not rounded to a neighbour.
    const Case cases[] = {
        {.major = 3,
         .minor = 51,
         .workstation = true,
         .suite = 0,
         .name = "Windows NT 3.5 Workstation"},
        {.major = 3, .minor = 0, .workstation = false, .suite = 0, .name = "Windows NT 3.5 Server"},
        {.major = 4,
         .minor = 0,
         .workstation = true,
         .suite = 0,
         .name = "Windows NT 4.0 Workstation"},
        {.major = 4, .minor = 0, .workstation = false, .suite = 0, .name = "Windows NT 4.0 Server"},
        {.major = 5,
         .minor = 0,
         .workstation = true,
         .suite = 0,
         .name = "Windows 2000 Workstation"},
        {.major = 5, .minor = 0, .workstation = false, .suite = 0, .name = "Windows 2000 Server"},
        {.major = 5,
         .minor = 1,
         .workstation = true,
         .suite = 0x200,
         .name = "Windows XP Home Edition"},
        {.major = 5,
         .minor = 1,
         .workstation = true,
         .suite = 0,
         .name = "Windows XP Professional"},
        {.major = 5,
         .minor = 1,
         .workstation = false,
         .suite = 0x200,
         .name = "Windows XP Home Edition"},
        {.major = 5,
         .minor = 1,
         .workstation = false,
         .suite = 0x100,
         .name = "Windows XP Professional"},
        {.major = 5,
         .minor = 2,
         .workstation = true,
         .suite = 0,
         .name = "Windows XP 64-bit Edition"},
        {.major = 5, .minor = 2, .workstation = false, .suite = 0, .name = "Windows Server 2003"},
        {.major = 6, .minor = 0, .workstation = true, .suite = 0, .name = "Windows Vista"},
        {.major = 6, .minor = 0, .workstation = false, .suite = 0, .name = "Windows Server 2008"},
        {.major = 6, .minor = 1, .workstation = true, .suite = 0, .name = "Windows 7"},
        {.major = 6,
         .minor = 1,
         .workstation = false,
         .suite = 0,
         .name = "Windows Server 2008 R2"},
        {.major = 6, .minor = 2, .workstation = true, .suite = 0, .name = "Windows 8"},
        {.major = 6, .minor = 2, .workstation = false, .suite = 0, .name = "Windows Server 2012"},
        {.major = 6, .minor = 3, .workstation = true, .suite = 0, .name = "Windows 8.1"},
        {.major = 6,
         .minor = 3,
         .workstation = false,
         .suite = 0,
         .name = "Windows Server 2012 R2"},
        {.major = 10, .minor = 0, .workstation = true, .suite = 0, .name = "Windows 10"},
        {.major = 10, .minor = 0, .workstation = false, .suite = 0, .name = "Windows Server 2016"},
        {.major = 5, .minor = 3, .workstation = true, .suite = 0, .name = "Unrecognized Version"},
        {.major = 6, .minor = 4, .workstation = false, .suite = 0, .name = "Unrecognized Version"},
        {.major = 11, .minor = 0, .workstation = true, .suite = 0, .name = "Unrecognized Version"},
        {.major = 0, .minor = 0, .workstation = true, .suite = 0, .name = "Unrecognized Version"},
    };
    for (const Case& c : cases) {
        OsVersion v;
        v.major = c.major;
        v.minor = c.minor;
        v.build = 1234;
        v.workstation = c.workstation;
        v.suiteMask = c.suite;
        // Two spaces stand before the bracket because the service pack text belongs between them
        // and is empty here: 6.1 gives "Windows 7  (v6.1.1234)".
        const std::string expected = std::string(c.name) + "  (v" + std::to_string(c.major) + "." +
                                     std::to_string(c.minor) + ".1234)";
        EXPECT_EQ(OsName(v), expected);
    }
}

TEST(OsName, ServicePackText) {
    // The values are major, minor, build, service pack major and minor, suite mask and
    // workstation. With a service pack the gap closes to "Windows 7 SP1 (v", and its minor number
    // appears when it is not zero, as in SP1.2.
    OsVersion v{6, 1, 7601, 1, 0, 0, true};
    EXPECT_EQ(OsName(v), "Windows 7 SP1 (v6.1.7601)");
    v.servicePackMinor = 2;
    EXPECT_EQ(OsName(v), "Windows 7 SP1.2 (v6.1.7601)");
    v = OsVersion{5, 1, 2600, 3, 0, 0x200, true};
    EXPECT_EQ(OsName(v), "Windows XP Home Edition SP3 (v5.1.2600)");
}

TEST(IsNewWindows, FalseOnlyForWindows7) {
    struct Case {
        OsVersion v;
        bool expected;
    };
    // The decision rests on the text of the name, not on the version numbers. Server 2008 R2 is
    // also 6.1, but its name is not Windows 7, so it counts as new; so do older systems such as XP
    // and 2000.
    const Case cases[] = {
        {{6, 1, 7600, 0, 0, 0, true}, false}, // Windows 7
        {{6, 1, 7601, 1, 0, 0, true}, false}, // Windows 7 SP1
        {{6, 3, 9600, 0, 0, 0, true}, true},  // 8.1
        {{6, 2, 9200, 0, 0, 0, true}, true},  // 8
        {{6, 1, 7601, 1, 0, 0, false}, true}, // Server 2008 R2
        {{10, 0, 19045, 0, 0, 0, true}, true},
        {{5, 1, 2600, 3, 0, 0, true}, true}, // XP: no number after the name
        {{6, 0, 6002, 2, 0, 0, true}, true}, // Vista
        {{5, 0, 2195, 4, 0, 0, true}, true}, // 2000
        {{0, 0, 0, 0, 0, 0, true}, true},    // unrecognised, as on systems without the record
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNewWindows(OsName(c.v)), c.expected) << OsName(c.v);
    // Letter case does not matter, and an empty name counts as new.
    EXPECT_FALSE(IsNewWindows("WINDOWS 7"));
    EXPECT_TRUE(IsNewWindows(""));
    // Takes for granted that the tests are not run on Windows 7 itself.
    EXPECT_TRUE(IsNewWindows(OsName(systemOsVersion())));
}

TEST(VirtualKeys, PrintableCharactersMapToUnshiftedKeys) {
    struct Case {
        int c, vk;
    };
    // A character maps to the key that types it on a US keyboard, with or without Shift, so ';'
    // and ':' share 186 and '!' gives '1'. The codes 31 and 127 lie just outside the printable
    // range and give 0, the value for no key.
    for (const Case& c :
         {Case{.c = 'a', .vk = 'A'}, Case{.c = 'Z', .vk = 'Z'}, Case{.c = '7', .vk = '7'},
          Case{.c = ' ', .vk = 32}, Case{.c = '!', .vk = '1'}, Case{.c = ')', .vk = '0'},
          Case{.c = ';', .vk = 186}, Case{.c = ':', .vk = 186}, Case{.c = '/', .vk = 191},
          Case{.c = '~', .vk = 192}, Case{.c = '"', .vk = 222}, Case{.c = '_', .vk = 189},
          Case{.c = 127, .vk = 0}, Case{.c = 31, .vk = 0}}) {
        EXPECT_EQ(virtualKeyForChar(c.c), c.vk) << c.c;
    }
    // Every printable ASCII code has a key, and that key round-trips through Qt.
    for (int c = 32; c <= 126; ++c) {
        const int vk = virtualKeyForChar(c);
        // Stops at the first character without a key, as there would be nothing to convert back.
        // The round trip compares keys, not characters: '!' becomes the key '1', which must come
        // back as '1'.
        ASSERT_NE(vk, 0) << c;
        EXPECT_EQ(virtualKeyForQtKey(qtKeyForVirtualKey(vk), false), vk) << c;
    }
}

TEST(VirtualKeys, KeypadKeysAreTheirOwn) {
    // The second argument says that the key is on the keypad. It separates keys that Qt gives the
    // same code: minus is 109 there and 189 on the main block, and the digits start at 96 instead
    // of '0'.
    EXPECT_EQ(virtualKeyForQtKey(Qt::Key_Plus, true), 107);
    EXPECT_EQ(virtualKeyForQtKey(Qt::Key_Minus, true), 109);
    EXPECT_EQ(virtualKeyForQtKey(Qt::Key_Asterisk, true), 106);
    EXPECT_EQ(virtualKeyForQtKey(Qt::Key_Slash, true), 111);
    EXPECT_EQ(virtualKeyForQtKey(Qt::Key_0, true), 96);
    EXPECT_EQ(virtualKeyForQtKey(Qt::Key_1, true), 97);
    EXPECT_EQ(virtualKeyForQtKey(Qt::Key_Period, true), 110);
    EXPECT_EQ(virtualKeyForQtKey(Qt::Key_Minus, false), 189);
    EXPECT_EQ(virtualKeyForQtKey(Qt::Key_Equal, false), 187);
    EXPECT_EQ(virtualKeyForQtKey(Qt::Key_F4, false), 115);
    EXPECT_EQ(virtualKeyForQtKey(Qt::Key_F7, false), 118);
}

// Keys held with Shift are still the same keys: coin in and out, bets and the deal.
TEST(VirtualKeys, ShiftChangesTheCharacterNotTheKey) {
    struct Case {
        int qtKey, vk;
    };
    // Qt names a key by the character it produces, so Shift with 1 arrives as Key_Exclam and must
    // lead back to '1'. Plus shares 187 with the equals key tested above, and underscore shares
    // 189 with minus.
    for (const Case& c :
         {Case{.qtKey = Qt::Key_Plus, .vk = 187}, Case{.qtKey = Qt::Key_Underscore, .vk = 189},
          Case{.qtKey = Qt::Key_Exclam, .vk = '1'}, Case{.qtKey = Qt::Key_ParenRight, .vk = '0'},
          Case{.qtKey = Qt::Key_Greater, .vk = 190}, Case{.qtKey = Qt::Key_Asterisk, .vk = '8'},
          Case{.qtKey = Qt::Key_Question, .vk = 191}, Case{.qtKey = Qt::Key_B, .vk = 'B'}}) {
        EXPECT_EQ(virtualKeyForQtKey(c.qtKey, false), c.vk) << c.qtKey;
    }
    // The same Qt key gives '8' in the table above, so the keypad flag has to be taken into
    // account before the shifted characters are resolved.
    EXPECT_EQ(virtualKeyForQtKey(Qt::Key_Asterisk, true), 106); // the keypad's own key
}
