#pragma once

#include "client/settings/player_options.h"
#include "client/settings/settings.h"
#include "client/settings/settings_file.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <functional>

namespace mv::forms {

// " Pilihan": chat display, card pictures, reveal speed and win music.
class frmOptions final : public QDialog {
    Q_OBJECT
public:
    frmOptions(settings::PlayerOptions& options, settings::SettingsEffects effects,
               std::function<int()> dealInterval, QWidget* owner = nullptr);

    // Shows the current state in the buttons.
    void load();

    QButtonGroup* Option2 = nullptr; // chat display
    QButtonGroup* Option3 = nullptr; // card pictures
    QButtonGroup* OptFast = nullptr; // reveal speed
    QButtonGroup* Option5 = nullptr; // music
    QCheckBox* chkReconnect = nullptr;

    // Where OK writes the settings, and what it says when it cannot.
    QString settingsPath = settings::settingsDatPath();
    QString reconnectPath = settings::userFilePath(QLatin1String(settings::kSettingsFileName));
    std::function<void()> saveFailed = [] {};

    void cmdOk_Click();

private:
    settings::PlayerOptions& m_options;
    settings::SettingsEffects m_effects;
    std::function<int()> m_dealInterval;
};

} // namespace mv::forms
