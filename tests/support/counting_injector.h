#pragma once

#include "client/platform/key_injector.h"

namespace mv::test {

// The system injector, counting what it posts.
struct CountingInjector final : platform::KeyInjector {
    int keys = 0;
    void keyDown(void* target, int vk) override {
        ++keys;
        platform::systemKeyInjector().keyDown(target, vk);
    }
    void afterDelivery(std::function<void()> then) override {
        platform::systemKeyInjector().afterDelivery(std::move(then));
    }
};

} // namespace mv::test
