#pragma once

#include <functional>

namespace mv::platform {

// The virtual-key code of the key that types a printable ASCII character on a US keyboard,
// without its shift state (so '!' gives the key of '1'). 0 for anything else.
int virtualKeyForChar(int c);

// Puts key presses into the keyboard input, as a typist would.
class KeyInjector {
public:
    virtual ~KeyInjector() = default;
    // One key-down of the given virtual key, delivered to target (the focused box).
    virtual void keyDown(void* target, int virtualKey) = 0;
    // Runs then() once every key injected so far has been delivered.
    virtual void afterDelivery(std::function<void()> then) = 0;
};

// The platform's injector: key events posted to the application's event queue.
KeyInjector& systemKeyInjector();

} // namespace mv::platform
