#pragma once

#include "client/shell/player_options.h"
#include "client/shell/settings_file.h"

#include <QButtonGroup>
#include <QDialog>
#include <functional>

namespace mv::forms {

// " Pilihan": chat display, card pictures, reveal speed and win music.
class frmOptions final : public QDialog {
    Q_OBJECT
public:
    frmOptions(shell::PlayerOptions& options, shell::SettingsEffects effects,
               std::function<int()> dealInterval, QWidget* owner = nullptr);

    // Shows the current state in the buttons.
    void load();

    QButtonGroup* Option2 = nullptr; // chat display
    QButtonGroup* Option3 = nullptr; // card pictures
    QButtonGroup* OptFast = nullptr; // reveal speed
    QButtonGroup* Option5 = nullptr; // music

    // Where OK writes the settings, and what it says when it cannot.
    QString settingsPath = shell::settingsDatPath();
    std::function<void()> saveFailed = [] {};

    void cmdOk_Click();

private:
    shell::PlayerOptions& m_options;
    shell::SettingsEffects m_effects;
    std::function<int()> m_dealInterval;
};

} // namespace mv::forms
