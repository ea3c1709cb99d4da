/*
 * Turns the options into four digits, for chat, picture, speed and music in that order, and back.
 * Loading passes the card style and the timer interval on through SettingsEffects. For saving,
 * applyOptionButtons puts the selected buttons into force and returns the digits that
 * saveSettingsFile writes; buttonsForState goes the other way, from the state in force to the
 * buttons.
 */
#include "client/settings/settings_file.h"

#include "client/settings/settings.h"

#include <QFile>
#include <QSaveFile>

namespace mv::settings {

namespace {
constexpr int kSpeeds[3] = {200, 100, 50};

void applyDefaults(PlayerOptions& o, const SettingsEffects& effects) {
    o.PrizeMusicOn = true;
    o.CardStyle = 0;
    effects.setDealInterval(kDefaultDealInterval);
    o.SpeedValue = 100;
}

// Any other character counts as 0, so a stray letter reads as the first choice of its group.
int digit(char c) {
    return (c >= '0' && c <= '9') ? c - '0' : 0;
}
} // namespace

void LoadSettings(const QByteArray& content, bool readable, PlayerOptions& o,
                  const SettingsEffects& effects) {
    if (!readable || content.size() != 4) {
        applyDefaults(o, effects);
        return;
    }
    const int chat = digit(content[0]);
    const int picture = digit(content[1]);
    int speed = digit(content[2]);
    const int music = digit(content[3]);
    // A digit without a button leaves the selection as it was.
    if (chat == 0 || chat == 1)
        o.buttons.chat = chat;
    if (picture == 0 || picture == 1) {
        o.buttons.picture = picture;
        effects.setCardStyle(picture);
    }
    // Speeds 3 to 9 become the middle one, 100 ms.
    if (speed > 2)
        speed = 1;
    o.buttons.speed = speed;
    o.SpeedValue = kSpeeds[speed];
    effects.setDealInterval(o.SpeedValue);
    if (music != 0 && music != 1) {
        applyDefaults(o, effects); // no such button: the reading fails
        return;
    }
    o.buttons.music = music;
    o.PrizeMusicOn = music == 0;
}

void LoadSettingsFile(const QString& path, PlayerOptions& options, const SettingsEffects& effects) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        LoadSettings({}, false, options, effects);
        return;
    }
    // Only a four-byte file is read; never more than that is taken in.
    const bool fourBytes = f.size() == 4;
    LoadSettings(fourBytes ? f.read(4) : QByteArray(), fourBytes, options, effects);
}

QByteArray applyOptionButtons(PlayerOptions& o, const SettingsEffects& effects) {
    QByteArray digits;
    o.ChatAutoShow = o.buttons.chat == 0;
    digits += o.ChatAutoShow ? '0' : '1';
    effects.setCardStyle(o.buttons.picture == 0 ? 0 : 1);
    digits += o.buttons.picture == 0 ? '0' : '1';
    // A speed that names no button, such as -1, becomes 0, which is 200 ms, so the digit returned
    // is one LoadSettings accepts.
    const int speed = o.buttons.speed == 1 || o.buttons.speed == 2 ? o.buttons.speed : 0;
    o.SpeedValue = kSpeeds[speed];
    digits += static_cast<char>('0' + speed);
    effects.setDealInterval(o.SpeedValue);
    o.PrizeMusicOn = o.buttons.music == 0;
    digits += o.PrizeMusicOn ? '0' : '1';
    return digits;
}

OptionButtons buttonsForState(const PlayerOptions& o, int dealInterval) {
    OptionButtons b;
    // The three speeds give 250 - 200 = 50, 250 - 100 = 150 and 250 - 50 = 200, so buttons 0, 1
    // and 2; the default interval 110 gives 140, the middle button.
    const int s = 250 - dealInterval;
    b.speed = s > 150 ? 2 : (s >= 100 ? 1 : 0);
    b.picture = o.CardStyle != 0 ? 1 : 0;
    b.chat = o.ChatAutoShow ? 0 : 1;
    b.music = o.PrizeMusicOn ? 0 : 1;
    return b;
}

bool saveSettingsFile(const QString& path, const QByteArray& digits) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(digits) != digits.size())
        return false;
    return f.commit();
}

QString settingsDatPath() {
    return userFilePath(QLatin1String(kSettingsDatName));
}

} // namespace mv::settings
