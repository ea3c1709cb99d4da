#pragma once

#include "client/net/dispatcher.h"

namespace mv::test {

// Counts the messages handled, so a test can wait for the one it sent.
struct CountingSink final : net::MessageSink {
    net::Dispatcher* dispatcher = nullptr;
    int handled = 0;
    void HandleServerMessage(std::string_view text) override {
        dispatcher->HandleServerMessage(text);
        ++handled;
    }
};

} // namespace mv::test
