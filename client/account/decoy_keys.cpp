/*
 * Hides real typing among random key-downs: the box is locked before the first is injected, and
 * its unlocker is queued behind the last.
 */
#include "client/account/decoy_keys.h"

#include "client/shell/pick_random.h"

#include <cmath>

namespace mv::account {

int DecoyKeys(LockableBox& box, const BoxRule& rule, platform::KeyInjector& injector,
              const RandomSource& random) {
    // Decided before the lock, so that returning early leaves no unlock owed.
    if (!rule.decoy || (!rule.decoyWhenEmpty && box.isEmpty()))
        return 0;
    const RandomSource& pick = random ? random : RandomSource(shell::PickRandom);
    box.lock();
    // Halves go to the even neighbour.
    const int n = static_cast<int>(std::nearbyint(pick(5, 20)));
    for (int i = 0; i < n; ++i) {
        const int c = static_cast<int>(std::nearbyint(pick(32, 126)));
        const int key = platform::virtualKeyForChar(c);
        if (key != 0)
            injector.keyDown(box.keyTarget(), key);
    }
    // Unlocking directly here could let keys still undelivered reach the text.
    injector.afterDelivery(box.unlocker());
    return n;
}

} // namespace mv::account
