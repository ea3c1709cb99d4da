#pragma once

#include "client/account/input_filter.h"
#include "client/platform/key_injector.h"

#include <functional>

namespace mv::account {

// A text box that a decoy burst can lock: while locked it keeps its text and focus and
// ignores every key. Locks nest; each lock() is matched by one call of an unlocker.
class LockableBox {
public:
    virtual ~LockableBox() = default;
    virtual bool isEmpty() const = 0;
    virtual void lock() = 0;
    // Undoes one lock() when called; harmless if the box is gone by then.
    virtual std::function<void()> unlocker() = 0;
    // Where injected keys are delivered.
    virtual void* keyTarget() = 0;
};

// Draws a number in [low, high); PickRandom unless a test supplies its own.
using RandomSource = std::function<float(float low, float high)>;

// Runs on every change of a sensitive box's text: locks the box, injects 5 to 20 key-downs of
// random printable keys, and unlocks it once they have been delivered (and ignored). Returns
// the number of keys injected.
int DecoyKeys(LockableBox& box, const BoxRule& rule, platform::KeyInjector& injector,
              const RandomSource& random = {});

} // namespace mv::account
