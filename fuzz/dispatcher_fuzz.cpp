// Any text through HandleServerMessage, with every owner registered.
#include "fuzz/fuzz_client.h"
#include "tests/support/inbound_recorder.h"

#include <cstdint>
#include <cstdlib>

namespace {
size_t g_sink = 0;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    mv::fuzz::initFuzzApp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mv::fuzz::FuzzClient client;
    mv::test::InboundRecorder all;
    // Every field an owner is handed can be read, the ones past the last included.
    all.fieldsSeen = [](const mv::protocol::Fields& f) {
        for (int i = 0; i <= mv::protocol::kMaxFields + 1; ++i)
            g_sink += f[i].size();
    };
    mv::test::registerEverywhere(client.dispatcher.handlers(), all);
    client.dispatcher.HandleServerMessage(
        std::string_view(reinterpret_cast<const char*>(data), size));
    if (client.boxes() > 1 || client.appExit.calls > 1)
        std::abort(); // one message gives at most one box and one ending
    return 0;
}
