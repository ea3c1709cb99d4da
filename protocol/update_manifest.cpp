/*
 * Writes and strictly reads the text that describes a program update, and the signature file that
 * wraps it. parseSignatureFile splits off the last line, decodes its hex and hands the rest to
 * parseManifest, which takes the lines off the front in the order encodeManifest writes them. Each
 * step gives nothing at the first mismatch, so no half-read result gets out. The signature is only
 * decoded here, not verified against the text.
 */
#include "protocol/update_manifest.h"

#include <algorithm>
#include <vector>

namespace mv::protocol {

namespace {

constexpr std::string_view kFirstLine = "mirelvanta-update 1\n";
constexpr int kVersionPartsMost = 4;
constexpr size_t kVersionDigitsMost = 9; // each part fits an int32

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Plain digits without a leading zero (a lone "0" aside), at most `most` of them.
bool canonicalNumber(std::string_view text, size_t most) {
    return !text.empty() && text.size() <= most && std::all_of(text.begin(), text.end(), isDigit) &&
           (text.size() == 1 || text.front() != '0');
}

// Does no checking of its own: callers pass digits that canonicalNumber has accepted, at most
// nine, so the value stays within 999999999.
int64_t numberOf(std::string_view digits) {
    int64_t value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

std::string hexOf(const unsigned char* bytes, size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // High half first, the order readHex expects: 0xA7 becomes "a7".
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0xf];
    }
    return out;
}

// Lower-case hex only, so that one set of bytes has one text.
template <size_t N> bool readHex(std::string_view text, std::array<unsigned char, N>& out) {
    if (text.size() != 2 * N)
        return false;
    const auto nibble = [](char c) -> int {
        if (isDigit(c))
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    // A bad digit midway leaves out partly filled, so callers must drop it when this returns
    // false.
    for (size_t i = 0; i < N; ++i) {
        const int high = nibble(text[2 * i]);
        const int low = nibble(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        out[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return true;
}

// Takes the line "<name> <value>\n" off the front of text and gives its value.
std::optional<std::string_view> takeLine(std::string_view& text, std::string_view name) {
    // The size test comes first so that text[name.size()] is in range; the blank keeps "size" from
    // matching a longer word such as "sizes".
    if (text.size() <= name.size() || !text.starts_with(name) || text[name.size()] != ' ')
        return std::nullopt;
    const size_t end = text.find('\n');
    if (end == std::string_view::npos)
        return std::nullopt;
    const std::string_view value = text.substr(name.size() + 1, end - name.size() - 1);
    // text moves on only after success, which lets the next call start at the following line. The
    // value may be empty; callers check it.
    text.remove_prefix(end + 1);
    return value;
}

std::optional<std::vector<int64_t>> versionParts(std::string_view version) {
    if (!validVersion(version))
        return std::nullopt;
    std::vector<int64_t> parts;
    while (true) {
        const size_t dot = version.find('.');
        // At the last part dot is npos, and substr then takes all that is left.
        parts.push_back(numberOf(version.substr(0, dot)));
        if (dot == std::string_view::npos)
            return parts;
        version.remove_prefix(dot + 1);
    }
}

} // namespace

std::string_view updateKindFor(int64_t size) {
    // Exactly 3000000 bytes still counts as the client; 3000001 is the installer.
    return size > kInstallerThreshold ? kInstallerKind : kClientKind;
}

bool validVersion(std::string_view version) {
    if (version.empty())
        return false;
    int parts = 0;
    while (true) {
        const size_t dot = version.find('.');
        // An empty part fails canonicalNumber, which refuses "1..2", ".1" and "1." alike.
        if (++parts > kVersionPartsMost ||
            !canonicalNumber(version.substr(0, dot), kVersionDigitsMost))
            return false;
        if (dot == std::string_view::npos)
            return true;
        version.remove_prefix(dot + 1);
    }
}

std::optional<int> compareVersions(std::string_view a, std::string_view b) {
    const auto left = versionParts(a);
    const auto right = versionParts(b);
    if (!left || !right)
        return std::nullopt;
    // Runs to the longer list: "1.7" against "1.7.1" ties twice, then compares 0 with 1 and gives
    // -1.
    for (size_t i = 0; i < std::max(left->size(), right->size()); ++i) {
        const int64_t x = i < left->size() ? (*left)[i] : 0;
        const int64_t y = i < right->size() ? (*right)[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

std::string encodeManifest(const UpdateManifest& m) {
    // Writes the fields unchecked, so a kind, version or size out of its range gives text that
    // parseManifest refuses. The order of lines here must match the order read there.
    return std::string(kFirstLine) + "kind " + m.kind + "\nversion " + m.version + "\nsize " +
           std::to_string(m.size) + "\nsha256 " + hexOf(m.sha256.data(), m.sha256.size()) + "\n";
}

std::optional<UpdateManifest> parseManifest(std::string_view text) {
    // kFirstLine includes its line break, so a first line ending in "10" does not pass for "1".
    if (text.size() > kSignatureFileMost || !text.starts_with(kFirstLine))
        return std::nullopt;
    text.remove_prefix(kFirstLine.size());
    UpdateManifest m;
    const auto kind = takeLine(text, "kind");
    if (!kind || (*kind != kClientKind && *kind != kInstallerKind))
        return std::nullopt;
    m.kind = *kind;
    const auto version = takeLine(text, "version");
    if (!version || !validVersion(*version))
        return std::nullopt;
    m.version = *version;
    const auto size = takeLine(text, "size");
    // kUpdateFileMost has nine digits: no longer number is read.
    if (!size || !canonicalNumber(*size, 9))
        return std::nullopt;
    m.size = numberOf(*size);
    // "0" is a canonical number, and nine digits can exceed the limit of 268435456, so both ends
    // are tested here.
    if (m.size < 1 || m.size > kUpdateFileMost)
        return std::nullopt;
    const auto sha = takeLine(text, "sha256");
    // Text left after the sha256 line is refused, since the signed text must hold these lines and
    // nothing more.
    if (!sha || !readHex(*sha, m.sha256) || !text.empty())
        return std::nullopt;
    return m;
}

std::string encodeSignatureFile(std::string_view manifestText,
                                const std::array<unsigned char, kSignatureBytes>& signature) {
    // manifestText must already end in a line break, as encodeManifest leaves it; otherwise
    // "signature " would not start a line and parseSignatureFile would refuse the file.
    return std::string(manifestText) + "signature " + hexOf(signature.data(), signature.size()) +
           "\n";
}

std::optional<SignatureFile> parseSignatureFile(std::string_view text) {
    if (text.size() > kSignatureFileMost)
        return std::nullopt;
    // The signature is the last line; what comes before it is the manifest, whole.
    const size_t at = text.rfind("signature ");
    // The match must begin a line. A match at 0 passes this test, but the manifest before it is
    // then empty and parseManifest refuses it.
    if (at == std::string_view::npos || (at != 0 && text[at - 1] != '\n'))
        return std::nullopt;
    SignatureFile file;
    std::string_view last = text.substr(at);
    const auto hex = takeLine(last, "signature");
    if (!hex || !last.empty() || !readHex(*hex, file.signature))
        return std::nullopt;
    // A view into the caller's text, covering the exact bytes that were signed, last line break
    // included. It is valid only while that text lives.
    file.manifestText = text.substr(0, at);
    auto manifest = parseManifest(file.manifestText);
    if (!manifest)
        return std::nullopt;
    file.manifest = std::move(*manifest);
    return file;
}

} // namespace mv::protocol
