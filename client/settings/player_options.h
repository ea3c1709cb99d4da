#pragma once

namespace mv::settings {

// The selected button of each group of the options window.
struct OptionButtons {
    int chat = 0;    // 0 "Otomatis ", 1 "Manual "
    int picture = 0; // 0 "Standar", 1 "Sport (Botak)"
    int speed = 1;   // 0 "Lambat", 1 "Sedang", 2 "Cepat"
    int music = 0;   // 0 "Mainkan musik", 1 "Tutup Musik"
};

// The player's options, kept in "setting.dat".
struct PlayerOptions {
    bool ChatAutoShow = true;
    int CardStyle = 0;    // 0 standard cards, 1 the sports set
    int SpeedValue = 100; // card-reveal interval in ms of the chosen speed
    bool PrizeMusicOn = true;
    OptionButtons buttons;
    // Kept in mirelvanta.ini, not in "setting.dat", whose four digits are fixed.
    bool Reconnect = false;
};

} // namespace mv::settings
