#pragma once

#include "client/settings/player_options.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace mv::settings {

inline constexpr const char* kSettingsDatName = "setting.dat";
inline constexpr int kDefaultDealInterval = 110;

// What reading the options sets besides the options themselves.
struct SettingsEffects {
    std::function<void(int style)> setCardStyle = [](int) {}; // SetCardStyle
    std::function<void(int ms)> setDealInterval = [](int) {}; // the card-reveal timer
};

// Reads the four digits of the settings file and applies them; anything unreadable gives the
// defaults.
void LoadSettings(const QByteArray& content, bool readable, PlayerOptions& options,
                  const SettingsEffects& effects);
void LoadSettingsFile(const QString& path, PlayerOptions& options, const SettingsEffects& effects);

// The options window's OK: applies the selected buttons and returns the file's four digits.
QByteArray applyOptionButtons(PlayerOptions& options, const SettingsEffects& effects);

// The buttons the options window shows for the current state (dealInterval: the card-reveal
// timer's interval).
OptionButtons buttonsForState(const PlayerOptions& options, int dealInterval);

// Writes the settings file whole or not at all.
bool saveSettingsFile(const QString& path, const QByteArray& digits);

QString settingsDatPath();

} // namespace mv::settings
