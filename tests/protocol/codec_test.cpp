#include "protocol/frame_codec.h"
#include "protocol/message.h"
#include "protocol/rc4.h"
#include "protocol/requests.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace mv::protocol;

namespace {

// Takes two digits at a time and drops an odd last one: "0a1" gives the single byte 0x0a.
std::string fromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string toHex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Unsigned, as a negative char would index before the digits. 0xb3 gives digits[11] and
    // digits[3], "b3".
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

const std::string kKey = "q#47]!%";

} // namespace

// Keystream vectors of RFC 6229, section 2 (tests/protocol/data/rc4-test-vectors.txt).
TEST(Rc4, MatchesRfc6229KeystreamVectors) {
    std::ifstream in(MV_RC4_VECTORS);
    // Without this a wrong path would look like a file with no vectors.
    ASSERT_TRUE(in.good());
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string keyHex, expectedHex;
        size_t offset = 0;
        fields >> keyHex >> offset >> expectedHex;
        // Encrypting zeros yields the bare keystream, since x xor 0 is x. To see 16 bytes at
        // offset 240 the cipher must run over 256 bytes, of which the last 16 are compared.
        const std::string zeros(offset + 16, '\0');
        const std::string stream = RC4Cipher(zeros, fromHex(keyHex));
        EXPECT_EQ(toHex(std::string_view(stream).substr(offset, 16)), expectedHex)
            << "key " << keyHex << " offset " << offset;
        ++checked;
    }
    // Keeps the test from passing on an empty or truncated vector file.
    EXPECT_GE(checked, 5);
}

// The three worked examples of the RC4 article of the English Wikipedia.
TEST(Rc4, MatchesPublishedPlaintextExamples) {
    struct Case {
        const char* key;
        const char* plain;
        const char* cipherHex;
    };
    const Case cases[] = {
        {.key = "Key", .plain = "Plaintext", .cipherHex = "bbf316e8d940af0ad3"},
        {.key = "Wiki", .plain = "pedia", .cipherHex = "1021bf0420"},
        {.key = "Secret", .plain = "Attack at dawn", .cipherHex = "45a01f645fc35b383552544b9bf5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toHex(RC4Cipher(c.plain, c.key)), c.cipherHex) << c.key;
        EXPECT_EQ(RC4Cipher(fromHex(c.cipherHex), c.key), c.plain) << c.key;
    }
}

TEST(Rc4, EmptyInputsAndLongKeys) {
    EXPECT_EQ(RC4Cipher("", kKey), "");
    // An empty key gives an empty result, not the text unencrypted.
    EXPECT_EQ(RC4Cipher("text", ""), "");
    // Only the first 256 key bytes count.
    const std::string key256(256, 'k');
    const std::string text(300, 't');
    EXPECT_EQ(RC4Cipher(text, key256 + "tail"), RC4Cipher(text, key256));
    // The keys differ in byte 256, the last one that counts, so the results must differ.
    EXPECT_NE(RC4Cipher(text, std::string(255, 'k') + "x"), RC4Cipher(text, key256));
    // A fresh state per call: the same text always gives the same bytes.
    EXPECT_EQ(RC4Cipher("e:2", kKey), RC4Cipher("e:2", kKey));
    // Holds each byte value from 0 to 255 once, so a NUL or a byte above 0x7f that got lost would
    // show.
    const std::string all = [] {
        std::string s;
        for (int i = 0; i < 256; ++i)
            s.push_back(static_cast<char>(i));
        return s;
    }();
    EXPECT_EQ(RC4Cipher(RC4Cipher(all, kKey), kKey), all);
}

// The frame codec's key keeps the keystream it generated once: it must give what the cipher
// gives with a fresh state, at every length a frame can carry.
TEST(Rc4, KeptKeystreamMatchesAFreshStateAtEveryLength) {
    // A key of usual length, the shortest one, and one past the 256 bytes that count.
    for (const std::string& key : {std::string(kKey), std::string("k"), std::string(300, 'z')}) {
        const Rc4Key kept(key);
        // The lengths lie on both sides of 256, the size of the RC4 state, and run up to the last
        // byte the key keeps.
        for (size_t n : {size_t{1}, size_t{24}, size_t{255}, size_t{256}, size_t{257},
                         Rc4Key::kLongest - 1, Rc4Key::kLongest}) {
            std::string text(n, '\0');
            // As 31 is odd, the pattern 7, 38, 69 and so on takes 256 steps to repeat, so
            // misplaced bytes are noticed.
            for (size_t i = 0; i < n; ++i)
                text[i] = static_cast<char>(i * 31 + 7);
            std::string bytes = text;
            // apply() works in place, hence the copy: the plain text is still needed for the
            // comparison.
            kept.apply(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
            ASSERT_EQ(bytes, RC4Cipher(text, key)) << key.size() << " " << n;
        }
    }
    EXPECT_TRUE(Rc4Key("").empty());
}

TEST(FrameLength, EncodesBigEndianWholeFrameLength) {
    struct Case {
        uint16_t n;
        unsigned char hi, lo;
    };
    // The number counts the two length bytes too, so 2 is an empty message. 256 is the first value
    // to need the high byte, and 0x1234 would expose swapped bytes.
    for (const Case& c :
         {Case{.n = 2, .hi = 0, .lo = 2}, Case{.n = 12, .hi = 0, .lo = 0x0C},
          Case{.n = 255, .hi = 0, .lo = 0xFF}, Case{.n = 256, .hi = 1, .lo = 0},
          Case{.n = 0x1234, .hi = 0x12, .lo = 0x34}, Case{.n = 65535, .hi = 0xFF, .lo = 0xFF}}) {
        const auto b = EncodeLength(c.n);
        EXPECT_EQ(b[0], c.hi) << c.n;
        EXPECT_EQ(b[1], c.lo) << c.n;
        EXPECT_EQ(DecodeLength(b[0], b[1]), c.n);
    }
}

TEST(Frame, LayoutOfKnownMessages) {
    const Rc4Key key(kKey);
    const std::string y = EncodeFrame("y:", key).value();
    ASSERT_EQ(y.size(), 4u);
    EXPECT_EQ(toHex(y.substr(0, 2)), "0004");
    // The length stays outside the cipher: the keystream begins with the first byte of the
    // message.
    EXPECT_EQ(y.substr(2), RC4Cipher("y:", kKey));

    // 254 bytes and the 2 of the header make 256, which is 0x0100.
    const std::string msg254(254, 'a');
    const std::string f254 = EncodeFrame(msg254, key).value();
    EXPECT_EQ(toHex(f254.substr(0, 2)), "0100");
    EXPECT_EQ(f254.size(), 256u);

    EXPECT_EQ(toHex(EncodeFrame("", key).value()), "0002");

    // The largest message that fits, and the first one that does not.
    EXPECT_TRUE(EncodeFrame(std::string(kMaxMessageSize, 'x'), key).has_value());
    // The limit plus the header is 65535, the most that two bytes can express, so one byte more
    // has to be refused and not wrapped round.
    EXPECT_EQ(toHex(EncodeFrame(std::string(kMaxMessageSize, 'x'), key)->substr(0, 2)), "ffff");
    EXPECT_FALSE(EncodeFrame(std::string(kMaxMessageSize + 1, 'x'), key).has_value());
}

namespace {
// Stops at an unfinished frame and at a corrupt one alike, without telling which. Bytes of an
// unfinished frame stay in the reader for the next append().
std::vector<std::string> readAll(FrameReader& r) {
    std::vector<std::string> out;
    std::string text;
    while (r.next(text) == FrameReader::Result::Message)
        out.push_back(text);
    return out;
}
} // namespace

TEST(FrameReader, SplitsAndMergesChunks) {
    const Rc4Key key(kKey);
    const std::string a = EncodeFrame("u:first;1", key).value();
    const std::string b = EncodeFrame("u:second", key).value();
    const std::string empty = EncodeFrame("", key).value();

    { // two frames in one chunk, dispatched in order
        FrameReader r(key);
        r.append(a + b);
        EXPECT_EQ(readAll(r), (std::vector<std::string>{"u:first;1", "u:second"}));
        EXPECT_EQ(r.buffered(), 0u);
    }
    { // the empty frame carries an empty message
        FrameReader r(key);
        r.append(empty + a);
        EXPECT_EQ(readAll(r), (std::vector<std::string>{"", "u:first;1"}));
    }
    // Every split point of two frames, the header's two bytes included: nothing comes out
    // before the last byte of a frame, everything exactly once after it.
    const std::string stream = a + b;
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        FrameReader r(key);
        r.append(stream.substr(0, cut));
        std::vector<std::string> got = readAll(r);
        const size_t before = got.size();
        // The frames are 11 and 10 bytes long: cuts 0 to 10 give no message, 11 to 20 give one,
        // and 21 gives both.
        EXPECT_EQ(before, cut >= a.size() + b.size() ? 2u : (cut >= a.size() ? 1u : 0u))
            << "cut " << cut;
        if (cut == 1) {
            EXPECT_EQ(r.frameLen(), 0u); // half a header is not decoded yet
        }
        r.append(stream.substr(cut));
        for (std::string& s : readAll(r))
            got.push_back(s);
        EXPECT_EQ(got, (std::vector<std::string>{"u:first;1", "u:second"})) << "cut " << cut;
    }
    // Byte by byte.
    FrameReader r(key);
    std::vector<std::string> got;
    for (char c : stream) {
        r.append(std::string_view(&c, 1));
        for (std::string& s : readAll(r))
            got.push_back(s);
    }
    EXPECT_EQ(got.size(), 2u);
}

TEST(FrameReader, LengthBelowTwoIsCorruptForGood) {
    const Rc4Key key(kKey);
    // The length is passed explicitly because a plain literal would end at its first NUL. Lengths
    // 0 and 1 are impossible, as the header alone takes two bytes.
    for (const std::string& bad : {std::string("\0\0", 2), std::string("\0\1", 2)}) {
        FrameReader r(key);
        const std::string good = EncodeFrame("y:", key).value();
        // The frame before the bad length is still delivered. The one after it is not, since a
        // wrong length leaves no way to tell where the next frame starts.
        r.append(good + bad + good);
        std::string text;
        EXPECT_EQ(r.next(text), FrameReader::Result::Message);
        EXPECT_EQ(text, "y:");
        EXPECT_EQ(r.next(text), FrameReader::Result::Corrupt);
        EXPECT_EQ(r.next(text), FrameReader::Result::Corrupt);
        // clear() lifts the corrupt state and drops the leftover bytes, so reading starts afresh
        // with the next frame.
        r.clear();
        r.append(good);
        EXPECT_EQ(r.next(text), FrameReader::Result::Message);
    }
}

TEST(SplitMessage, HeadFieldsAndSurplus) {
    {
        // Fields are numbered from 1. Semicolons in a row leave empty fields that keep their
        // number, so the text after three of them is field 4.
        const SplitText s = SplitMessage("i:0;;;Maaf, user tidak dikenal");
        EXPECT_EQ(s.head, "i");
        EXPECT_EQ(s.fields[1], "0");
        EXPECT_EQ(s.fields[2], "");
        EXPECT_EQ(s.fields[3], "");
        EXPECT_EQ(s.fields[4], "Maaf, user tidak dikenal");
        EXPECT_EQ(s.fields[5], ""); // missing fields read empty
        EXPECT_EQ(s.fields[11], "");
    }
    { // only the first colon ends the head
        const SplitText s = SplitMessage("S:admin: halo;op:1");
        EXPECT_EQ(s.head, "S");
        EXPECT_EQ(s.fields[1], "admin: halo");
        EXPECT_EQ(s.fields[2], "op:1");
    }
    { // no colon: no head, no fields
        const SplitText s = SplitMessage("hello;world");
        EXPECT_EQ(s.head, "");
        EXPECT_EQ(s.fields.count(), 0);
    }
    { // 30 fields: the 26th and later are dropped
        std::string text = "pg:";
        for (int i = 1; i <= 30; ++i)
            text += std::to_string(i) + (i < 30 ? ";" : "");
        const SplitText s = SplitMessage(text);
        EXPECT_EQ(s.fields.count(), 25);
        EXPECT_EQ(s.fields[25], "25");
        EXPECT_EQ(s.fields[26], "");
    }
    {
        Fields f = Fields::of({"a", "b", "c"});
        // The third field is cut off and then reads empty, just like one that was not sent.
        f.limitTo(2);
        EXPECT_EQ(f[2], "b");
        EXPECT_EQ(f[3], "");
        EXPECT_EQ(f[0], "");
    }
}

TEST(FieldNumber, ReadsLeadingNumberElseZero) {
    struct Case {
        const char* text;
        double value;
    };
    // Leading blanks are skipped and reading stops at the first character that does not fit: "
    // 42x" gives 42. A sign without digits gives 0.
    for (const Case& c : {Case{.text = "123", .value = 123}, Case{.text = "", .value = 0},
                          Case{.text = "abc", .value = 0}, Case{.text = "-15", .value = -15},
                          Case{.text = " 42x", .value = 42}, Case{.text = "12.5", .value = 12.5},
                          Case{.text = "+7", .value = 7}, Case{.text = "-", .value = 0},
                          Case{.text = ".5", .value = 0.5}}) {
        EXPECT_DOUBLE_EQ(fieldNumber(c.text), c.value) << c.text;
    }
    // 400 nines exceed the range of a double. The result is 0, not infinity.
    EXPECT_EQ(fieldNumber(std::string(400, '9')), 0); // beyond any range: not a figure
}

TEST(Requests, EncodeAsTheServerDecodes) {
    EXPECT_EQ(encode(HeartbeatRequest{}), "y:");
    EXPECT_EQ(encode(LoginRequest{.user = "Budi ", .password = "rahasia", .machine = "00-11"}),
              "i:Budi ;rahasia;31;00-11");
    EXPECT_EQ(encode(StartRoundRequest{.colokanRank = number(13)}), "n:13");
    EXPECT_EQ(encode(RegisterRequest{.nickname = "n",
                                     .phone = "p",
                                     .account = "a",
                                     .holder = "h",
                                     .password = "pw",
                                     .sponsor = "sp",
                                     .email = "e",
                                     .bank = "b"}),
              "rb:n;p;a;h;pw;sp;e;b");

    // What the client sends comes back field for field through the split the server makes.
    const std::string login =
        encode(LoginRequest{.user = "budi", .password = "x:y", .machine = "m"});
    const SplitText split = SplitMessage(login, restField<LoginRequest>());
    EXPECT_EQ(split.head, LoginRequest::kHead);
    const auto back = decode<LoginRequest>(split.fields);
    EXPECT_EQ(back.user, "budi");
    EXPECT_EQ(back.password, "x:y");
    EXPECT_EQ(back.version, kClientVersion);
    EXPECT_EQ(back.machine, "m");
    // Surplus fields are not read; missing ones are empty.
    const auto seat = decode<TakeSeatRequest>(SplitMessage("b:7;budi;extra").fields);
    EXPECT_EQ(seat.table, "7");
    EXPECT_EQ(seat.user, "budi");
    EXPECT_EQ(decode<DoubleGuessRequest>(SplitMessage("g:budi").fields).guess, "");
}

TEST(Requests, ARestFieldKeepsItsSeparators) {
    // A chat line's text may hold ';' and more than the 25 fields a message splits into.
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "a;";
    const std::string wire = encode(ChatLineRequest{.user = "budi", .op = "CS", .text = text});
    const auto line =
        decode<ChatLineRequest>(SplitMessage(wire, restField<ChatLineRequest>()).fields);
    EXPECT_EQ(line.user, "budi");
    EXPECT_EQ(line.op, "CS");
    EXPECT_EQ(line.text, text);
    // The field before the rest still splits; a message shorter than the rest field is as usual.
    EXPECT_EQ(SplitMessage("s:a;b", 3).fields.count(), 2);
    EXPECT_EQ(SplitMessage("s:a;b;", 3).fields[3], "");
    EXPECT_EQ(SplitMessage("a:1;2;3", restField<ListTablesRequest>()).fields[1], "1;2;3");
    EXPECT_EQ(restField<LoginRequest>(), 0);
}
