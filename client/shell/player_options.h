#pragma once

namespace mv::shell {

// The player's options, kept in "setting.dat".
struct PlayerOptions {
    bool ChatAutoShow = true;
    int CardStyle = 0;    // 0 standard cards, 1 the sports set
    int SpeedValue = 110; // card-reveal interval in ms
    bool PrizeMusicOn = true;
};

} // namespace mv::shell
