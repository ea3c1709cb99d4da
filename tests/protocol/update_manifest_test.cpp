// The signed manifest of a program update and its signature file: only the text the signing
// tool writes is read, and versions order number by number.
#include "protocol/update_manifest.h"

#include <gtest/gtest.h>

namespace mv::protocol {
namespace {

// 64 hex digits stand for the 32 bytes of a SHA-256 hash.
const std::string kSha(64, 'c');
// Uses kSha, which has to be defined above it: within one file such constants are initialised from
// top to bottom.
const std::string kManifest = "mirelvanta-update 1\n"
                              "kind mirelvanta\n"
                              "version 1.7.9\n"
                              "size 600123\n"
                              "sha256 " +
                              kSha + "\n";
// 128 hex digits stand for the 64 signature bytes.
const std::string kSignatureLine = "signature " + std::string(128, 'e') + "\n";

// Changes the first match only. A pattern that is not found fails the test, since the case would
// otherwise run on the unchanged manifest and prove nothing.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(UpdateManifest, WhatIsWrittenReadsBack) {
    // Uses the largest size allowed, written below as 268435456, and a version with the full four
    // numbers.
    UpdateManifest m{.kind = "setupmv", .version = "2.0.10.3", .size = kUpdateFileMost};
    // Gives 32 different bytes, from 0x01 to 31 * 7 + 1 = 218, or 0xda, so a wrong order or a lost
    // leading zero would show in the text.
    for (size_t i = 0; i < m.sha256.size(); ++i)
        m.sha256[i] = static_cast<unsigned char>(i * 7 + 1);
    const std::string text = encodeManifest(m);
    EXPECT_EQ(text, "mirelvanta-update 1\nkind setupmv\nversion 2.0.10.3\nsize 268435456\n"
                    "sha256 01080f161d242b323940474e555c636a71787f868d949ba2a9b0b7bec5ccd3da\n");
    EXPECT_EQ(parseManifest(text), m);

    // Only the first and last bytes are set. The 62 zero bytes between them become the 124 zeros
    // expected below, which fixes both the order and the length.
    std::array<unsigned char, kSignatureBytes> signature{};
    signature[0] = 0xab;
    signature[63] = 0x01;
    const std::string file = encodeSignatureFile(text, signature);
    EXPECT_EQ(file, text + "signature ab" + std::string(124, '0') + "01\n");
    const auto parsed = parseSignatureFile(file);
    ASSERT_TRUE(parsed);
    // The manifest comes back as the exact text ahead of the signature line, not just as parsed
    // values.
    EXPECT_EQ(parsed->manifestText, text);
    EXPECT_EQ(parsed->manifest, m);
    EXPECT_EQ(parsed->signature, signature);
}

TEST(UpdateManifest, AnythingButTheWrittenFormIsRefused) {
    // The unchanged manifest must read, or the refusals below could all have some other cause.
    ASSERT_TRUE(parseManifest(kManifest));
    struct Case {
        const char* what;
        std::string text;
        // Refusal is the default; a case sets this just where its text must be accepted.
        bool reads = false;
    };
    // Accepted cases stand beside refused ones to mark the limits: nine digits in a version number
    // but not ten, four numbers but not five, 268435456 bytes but not one more. The size of twenty
    // nines does not fit in 64 bits and must be refused, not wrapped to a small value. The text
    // with a NUL is given its length of 6, as the literal would otherwise end after "1.7".
    const Case cases[] = {
        {.what = "empty", .text = ""},
        {.what = "another format", .text = replaced(kManifest, "update 1", "update 2")},
        {.what = "CR LF", .text = replaced(kManifest, "\nkind", "\r\nkind")},
        {.what = "no last newline", .text = kManifest.substr(0, kManifest.size() - 1)},
        {.what = "a line more", .text = kManifest + "note x\n"},
        {.what = "a blank line more", .text = kManifest + "\n"},
        {.what = "a line less", .text = replaced(kManifest, "size 600123\n", "")},
        {.what = "lines swapped",
         .text = replaced(replaced(kManifest, "kind mirelvanta\n", ""), "size",
                          "kind mirelvanta\nsize")},
        {.what = "kind twice",
         .text = replaced(kManifest, "kind mirelvanta\n", "kind mirelvanta\nkind mirelvanta\n")},
        {.what = "installer",
         .text = replaced(kManifest, "mirelvanta\n", "setupmv\n"),
         .reads = true},
        {.what = "other kind", .text = replaced(kManifest, "kind mirelvanta", "kind updatemv")},
        {.what = "kind in capitals",
         .text = replaced(kManifest, "kind mirelvanta", "kind Mirelvanta")},
        {.what = "two blanks", .text = replaced(kManifest, "kind ", "kind  ")},
        {.what = "a tab", .text = replaced(kManifest, "kind ", "kind\t")},
        {.what = "trailing blank", .text = replaced(kManifest, "1.7.9", "1.7.9 ")},
        {.what = "name in capitals", .text = replaced(kManifest, "version", "Version")},
        {.what = "leading zero in version", .text = replaced(kManifest, "1.7.9", "1.07.9")},
        {.what = "five numbers", .text = replaced(kManifest, "1.7.9", "1.7.9.0.1")},
        {.what = "four numbers", .text = replaced(kManifest, "1.7.9", "1.7.9.0"), .reads = true},
        {.what = "no version", .text = replaced(kManifest, "1.7.9", "")},
        {.what = "empty number", .text = replaced(kManifest, "1.7.9", "1..9")},
        {.what = "ten digits", .text = replaced(kManifest, "1.7.9", "1.7.1000000000")},
        {.what = "nine digits",
         .text = replaced(kManifest, "1.7.9", "1.7.999999999"),
         .reads = true},
        {.what = "size zero", .text = replaced(kManifest, "600123", "0")},
        {.what = "size at the limit",
         .text = replaced(kManifest, "600123", "268435456"),
         .reads = true},
        {.what = "size past the limit", .text = replaced(kManifest, "600123", "268435457")},
        {.what = "size far past", .text = replaced(kManifest, "600123", "99999999999999999999")},
        {.what = "size with a leading zero", .text = replaced(kManifest, "600123", "0600123")},
        {.what = "size with a sign", .text = replaced(kManifest, "600123", "+600123")},
        {.what = "size negative", .text = replaced(kManifest, "600123", "-600123")},
        {.what = "size in exponent", .text = replaced(kManifest, "600123", "6e5")},
        {.what = "hash in capitals", .text = replaced(kManifest, kSha, std::string(64, 'C'))},
        {.what = "hash short", .text = replaced(kManifest, kSha, std::string(63, 'c'))},
        {.what = "hash long", .text = replaced(kManifest, kSha, std::string(65, 'c'))},
        {.what = "hash not hex", .text = replaced(kManifest, kSha, std::string(63, 'c') + "g")},
        {.what = "a NUL", .text = replaced(kManifest, "1.7.9", std::string("1.7\0.9", 6))},
        {.what = "past the limit", .text = kManifest + std::string(2000, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parseManifest(c.text).has_value(), c.reads);
        // With a well-formed signature line added, the verdict has to be the same: a signature
        // file is no more lenient about its manifest than parseManifest.
        EXPECT_EQ(parseSignatureFile(c.text + kSignatureLine).has_value(), c.reads);
    }
}

TEST(UpdateManifest, TheSignatureIsTheLastLineAndOnlyIt) {
    // Shows that both parts are good as they stand, so each refusal below comes from the way they
    // are changed or joined.
    ASSERT_TRUE(parseSignatureFile(kManifest + kSignatureLine));
    struct Case {
        const char* what;
        std::string text;
    };
    const std::string hex(128, 'e');
    // "within a line" drops the newline after the hash, so the word signature continues that line.
    // "past the limit" fills the manifest up to 1024 bytes with newlines before a valid signature
    // line; the subtraction needs a manifest shorter than that, and it has 134 bytes.
    const Case cases[] = {
        {"no signature", kManifest},
        {"the signature first", kSignatureLine + kManifest},
        {"the signature alone", kSignatureLine},
        {"a digit short", kManifest + "signature " + hex.substr(1) + "\n"},
        {"a digit more", kManifest + "signature " + hex + "e\n"},
        {"in capitals", kManifest + "signature " + std::string(128, 'E') + "\n"},
        {"no last newline", kManifest + "signature " + hex},
        {"a line after it", kManifest + kSignatureLine + "\n"},
        {"twice", kManifest + kSignatureLine + kSignatureLine},
        {"no blank", kManifest + "signature" + hex + "\n"},
        {"within a line", kManifest.substr(0, kManifest.size() - 1) + kSignatureLine},
        {"raw bytes", std::string(64, '\x7f')},
        {"past the limit", kManifest + std::string(1024 - kManifest.size(), '\n') + kSignatureLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(parseSignatureFile(c.text));
    }
}

TEST(UpdateManifest, VersionsCompareNumberByNumber) {
    struct Case {
        const char* a;
        const char* b;
        // Empty when one of the two texts is not a version, which differs from 0 for equal ones.
        std::optional<int> order;
    };
    // Numbers that are absent count as 0, so "1.7" equals "1.7.0". Comparison is by value, from
    // the left: 1.7.10 is above 1.7.9 because 10 is more than 9, though as text it would sort
    // below, and 2 beats a 1 followed by any nines.
    for (const Case c : {
             Case{"1.7.9", "1.7.8", 1},
             Case{"1.7.8", "1.7.9", -1},
             Case{"1.7.8", "1.7.8", 0},
             Case{"1.7.10", "1.7.9", 1},
             Case{"1.10", "1.9.99", 1},
             Case{"1.7", "1.7.0", 0},
             Case{"1.7.0.0", "1.7", 0},
             Case{"1.7.8.1", "1.7.8", 1},
             Case{"2", "1.999999999.999999999.999999999", 1},
             Case{"0", "0.0.0.1", -1},
             Case{"999999999", "999999998.9", 1},
             Case{"1.07", "1.7", std::nullopt},
             Case{"1.7", "v1.7", std::nullopt},
             Case{"", "1", std::nullopt},
             Case{"1.", "1", std::nullopt},
             Case{".1", "1", std::nullopt},
             Case{"1.2.3.4.5", "1", std::nullopt},
             Case{"1.-2", "1", std::nullopt},
             Case{"1 ", "1", std::nullopt},
         }) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(compareVersions(c.a, c.b), c.order);
        const std::optional<int> back = compareVersions(c.b, c.a);
        // Swapping the arguments must flip the sign. It also puts the malformed text second, where
        // it must be noticed just the same.
        EXPECT_EQ(back, c.order ? std::optional(-*c.order) : std::nullopt);
    }
}

TEST(UpdateManifest, KindFollowsTheInstallerThreshold) {
    EXPECT_EQ(updateKindFor(1), kClientKind);
    EXPECT_EQ(updateKindFor(2999999), kClientKind);
    // The threshold itself still belongs to the client; the installer starts one byte above it.
    EXPECT_EQ(updateKindFor(3000000), kClientKind);
    EXPECT_EQ(updateKindFor(3000001), kInstallerKind);
    EXPECT_EQ(updateKindFor(kUpdateFileMost), kInstallerKind);
}

} // namespace
} // namespace mv::protocol
