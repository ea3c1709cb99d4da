#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the operator signs for a program update, read alike by the signing tool and the updater.
// The signature covers this text, not the file itself: the file is bound to it by its size and
// SHA-256, and the text says which program and which version it is, so that an older signed
// file cannot be passed off as the update.
namespace mv::protocol {

// The largest program an update may bring: the signing tool, the server's announcement and the
// updater all hold to it.
inline constexpr int64_t kUpdateFileMost = int64_t{256} << 20;
// A download of more bytes than this is the full installer; anything smaller is the client.
inline constexpr int64_t kInstallerThreshold = 3000000;

inline constexpr std::string_view kClientKind = "mirelvanta";
inline constexpr std::string_view kInstallerKind = "setupmv";
// The program a file of this many bytes replaces.
std::string_view updateKindFor(int64_t size);

// The signature file is a few short lines; anything longer is not one.
inline constexpr size_t kSignatureFileMost = 1024;
inline constexpr size_t kSha256Bytes = 32;
inline constexpr size_t kSignatureBytes = 64; // a detached Ed25519 signature

struct UpdateManifest {
    std::string kind;    // kClientKind or kInstallerKind
    std::string version; // dotted numbers, as validVersion takes them
    int64_t size = 0;    // 1 to kUpdateFileMost
    std::array<unsigned char, kSha256Bytes> sha256{};

    bool operator==(const UpdateManifest&) const = default;
};

// The signed text, one "name value" line each, in this order:
//   mirelvanta-update 1
//   kind mirelvanta
//   version 1.7.9
//   size 1048576
//   sha256 <64 lower-case hex digits>
std::string encodeManifest(const UpdateManifest& manifest);
// Only text encodeManifest could have written: every line in its place, ended by "\n", no
// blank too many, no leading zero; anything else gives nothing.
std::optional<UpdateManifest> parseManifest(std::string_view text);

// The file at the download's address + ".sig": the manifest's text, then
// "signature <128 lower-case hex digits>\n", the signature of that text.
std::string encodeSignatureFile(std::string_view manifestText,
                                const std::array<unsigned char, kSignatureBytes>& signature);
struct SignatureFile {
    std::string_view manifestText; // the signed bytes, within the file's text
    UpdateManifest manifest;
    std::array<unsigned char, kSignatureBytes> signature{};
};
std::optional<SignatureFile> parseSignatureFile(std::string_view text);

// One to four numbers of one to nine digits, joined by dots, without leading zeros.
bool validVersion(std::string_view version);
// Compared number by number, a missing one counting as 0 ("1.7" is "1.7.0", "1.10" is after
// "1.9"): below zero when a is older, zero when the same, above zero when newer. Nothing when
// either is not a valid version.
std::optional<int> compareVersions(std::string_view a, std::string_view b);

} // namespace mv::protocol
