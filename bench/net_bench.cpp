// The frame codec against OpenSSL's RC4, and the dispatcher against a bare split.
#include "bench/ratio.h"
#include "client/net/connection.h"
#include "client/net/dispatcher.h"
#include "protocol/frame_codec.h"
#include "protocol/game_facts.h"
#include "protocol/replies.h"

#include <QCoreApplication>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Both codecs use this one key; the byte comparison at the end of BM_Codec_OpenSSL depends on it.
const std::string kKey(mv::protocol::kDefaultProtocolKey);
const std::string kMessage = "f:budisantoso;1207;d;xyz"; // 24 bytes

// The OpenSSL benchmark's arrays are sized for 24 bytes. kMessage is a run-time string, so its
// literal is repeated here to be counted; change the message, this line and the array sizes
// together.
static_assert(sizeof("f:budisantoso;1207;d;xyz") - 1 == 24);

// Times one full round trip per iteration, encoding the message and reading it back through a
// reader that lives for the whole run. The text is checked once, after the loop, so the comparison
// costs no measured time.
void BM_Codec_Ours(benchmark::State& state) {
    const mv::protocol::Rc4Key key(kKey);
    mv::protocol::FrameReader reader(key);
    std::string text;
    for (auto _ : state) {
        const std::optional<std::string> frame = mv::protocol::EncodeFrame(kMessage, key);
        reader.append(*frame);
        reader.next(text);
        benchmark::DoNotOptimize(text.data());
    }
    if (text != kMessage)
        state.SkipWithError("round trip failed");
}
BENCHMARK(BM_Codec_Ours);

// Members are initialised in the order they are declared, so both providers are loaded before the
// cipher is fetched; the destructor releases everything in the reverse order.
struct OpenSslRc4 {
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    // Once a provider has been loaded explicitly, OpenSSL no longer loads the default one by
    // itself, so it is loaded here too.
    OSSL_PROVIDER* base = OSSL_PROVIDER_load(nullptr, "default");
    EVP_CIPHER* rc4 = EVP_CIPHER_fetch(nullptr, "RC4", nullptr);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~OpenSslRc4() {
        EVP_CIPHER_CTX_free(ctx);
        EVP_CIPHER_free(rc4);
        OSSL_PROVIDER_unload(base);
        OSSL_PROVIDER_unload(legacy);
    }
    // A fresh state per message, as the protocol requires.
    void apply(const unsigned char* in, int n, unsigned char* out) {
        int len = 0;
        // Set up in two steps: the first call names the cipher without a key, so that the key
        // length can be changed from the cipher's default before the second call supplies the key
        // and restarts the key stream.
        EVP_EncryptInit_ex2(ctx, rc4, nullptr, nullptr, nullptr);
        EVP_CIPHER_CTX_set_key_length(ctx, static_cast<int>(kKey.size()));
        EVP_EncryptInit_ex2(ctx, nullptr, reinterpret_cast<const unsigned char*>(kKey.data()),
                            nullptr, nullptr);
        EVP_EncryptUpdate(ctx, out, &len, in, n);
    }
};

void BM_Codec_OpenSSL(benchmark::State& state) {
    OpenSslRc4 ossl;
    // The fetch gives null when no loaded provider offers RC4; the benchmark then reports an error
    // instead of running without a cipher.
    if (!ossl.rc4) {
        state.SkipWithError("OpenSSL has no RC4 (legacy provider missing)");
        return;
    }
    std::array<unsigned char, 2 + 24> frame{};
    std::array<unsigned char, 24> plain{};
    for (auto _ : state) {
        const size_t n = kMessage.size();
        // The header is the frame's length, high byte first, and counts its own two bytes: 24 + 2
        // = 26 gives 0x00 0x1A. It stays unencrypted.
        frame[0] = static_cast<unsigned char>((n + 2) >> 8);
        frame[1] = static_cast<unsigned char>((n + 2) & 0xFF);
        ossl.apply(reinterpret_cast<const unsigned char*>(kMessage.data()), static_cast<int>(n),
                   frame.data() + 2);
        // RC4 XORs the data with a key stream, so applying it again from a fresh state restores
        // the text. Each iteration thus encodes and decodes, like BM_Codec_Ours, and sets up the
        // key twice.
        ossl.apply(frame.data() + 2, static_cast<int>(n), plain.data());
        benchmark::DoNotOptimize(plain.data());
    }
    // Same cipher, same bytes: the comparison is fair only if the outputs agree.
    const mv::protocol::Rc4Key key(kKey);
    const std::string ours = *mv::protocol::EncodeFrame(kMessage, key);
    if (std::string_view(reinterpret_cast<const char*>(frame.data()), frame.size()) != ours)
        state.SkipWithError("OpenSSL and our codec disagree");
}
BENCHMARK(BM_Codec_OpenSSL);

// 17 fields, as a round result carries them.
const std::string kResult = mv::protocol::encode(mv::protocol::RoundResult{.hand = "1",
                                                                           .outside = "2|5",
                                                                           .jackpot1 = "120",
                                                                           .jackpot2 = "340",
                                                                           .jackpot3 = "560",
                                                                           .jackpot4 = "780",
                                                                           .credit = "15000",
                                                                           .balance = "250000",
                                                                           .colokanHit = "0",
                                                                           .jackpotWon = "1200",
                                                                           .doublePay = "0",
                                                                           .spin = "0",
                                                                           .hidden = "12|40|7",
                                                                           .stage = "4",
                                                                           .status = "07",
                                                                           .bonus = "0"});

// Receives the dispatched round results. Adding up the length of one field gives the benchmark a
// value that depends on the split, and a sign that the handler ran: that field must not be empty
// in kResult, or the run is reported as failed.
struct StubRound final : mv::net::RoundInbound {
    size_t seen = 0;
    void StageCards(std::string_view) override {}
    void RoundResult(const mv::protocol::Fields& f) override { seen += f[17].size(); }
    void DoubleCards(const mv::protocol::Fields&) override {}
    void DoubleAnswer(const mv::protocol::Fields&) override {}
    void CoinInReply(const mv::protocol::Fields&) override {}
    void CoinOutReply(const mv::protocol::Fields&) override {}
    void RoundJoin(const mv::protocol::Fields&) override {}
    void RoundResumeDouble(const mv::protocol::Fields&) override {}
    void RoundReplay(const mv::protocol::Fields&) override {}
};

struct NoExit final : mv::shell::AppExit {
    void endProgram() override {}
};

void BM_Dispatch_Ours(benchmark::State& state) {
    NoExit appExit;
    mv::net::Connection conn(mv::settings::ServerSettings{}, appExit);
    conn.stopTimers();
    mv::net::ConnectionEvents events;
    mv::net::Dispatcher dispatcher(events);
    StubRound round;
    // Routes round results to the stub, so the measured time takes in the call to the handler as
    // well as the splitting.
    dispatcher.handlers().round = &round;
    for (auto _ : state)
        dispatcher.HandleServerMessage(kResult);
    benchmark::DoNotOptimize(round.seen);
    if (round.seen == 0)
        state.SkipWithError("handler never called");
}
BENCHMARK(BM_Dispatch_Ours);

// The floor for the dispatcher's time: cuts the same message at each semicolon into views of the
// original text, copying nothing and calling no handler.
void BM_Dispatch_BareSplit(benchmark::State& state) {
    std::array<std::string_view, 25> fields{};
    for (auto _ : state) {
        const std::string_view text = kResult;
        size_t start = 0;
        size_t n = 0;
        // Ends at the last field or when the 25 slots are full. "a;b" stores "a", moves start to
        // 2, finds no further separator and stores the rest, "b". A separator at the very end
        // would give an empty last field.
        while (n < fields.size()) {
            const size_t sep = text.find(';', start);
            if (sep == std::string_view::npos) {
                fields[n++] = text.substr(start);
                break;
            }
            fields[n++] = text.substr(start, sep - start);
            start = sep + 1;
        }
        benchmark::DoNotOptimize(fields.data());
        // Makes the compiler treat the array as read, so it cannot drop the stores that are being
        // timed.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Dispatch_BareSplit);

} // namespace

int main(int argc, char** argv) {
    // Exists before any benchmark runs, since BM_Dispatch_Ours builds a Connection that has
    // timers, and Qt's timers need an application's event handling.
    QCoreApplication app(argc, argv);
    using mv::bench::Budget;
    // The rows name benchmarks by the text they are registered under, so renaming a function means
    // changing its row too.
    return mv::bench::runWithBudgets(
        argc, argv,
        {{"BM_Codec_Ours", "BM_Codec_OpenSSL", Budget::FasterBy, 15.0},
         {"BM_Dispatch_Ours", "BM_Dispatch_BareSplit", Budget::AtMost, 3.0}});
}
