/*
 * Checks how the four digits of the options file become the player's options, and how the chosen
 * buttons become those digits again. Loading and applying both fill a PlayerOptions and pass the
 * card style and the deal interval on through the callbacks of SettingsEffects, which Applied
 * records in order. The last test follows the file's place: beside the program, or in the user's
 * configuration folder once the program's folder holds the system install marker.
 */
#include "client/settings/settings.h"
#include "client/settings/settings_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mv::settings;

namespace {

// Records what the callbacks were given. They hold a pointer to this object, so it must stay where
// it is and outlive the effects it handed out.
struct Applied {
    std::vector<int> styles;
    std::vector<int> intervals;
    SettingsEffects effects() {
        SettingsEffects e;
        e.setCardStyle = [this](int s) { styles.push_back(s); };
        e.setDealInterval = [this](int ms) { intervals.push_back(ms); };
        return e;
    }
};

} // namespace

TEST(SettingsFile, Cases) {
    struct Case {
        const char* name;
        QByteArray content;
        // Tells an empty file from one that couldn't be read. Both end in the defaults.
        bool readable;
        bool music;
        int speedValue;
        // In this table 110 is seen only where the defaults were applied. The middle speed chosen
        // by a digit gives 100, though SpeedValue is 100 in both cases.
        int interval; // the last interval set
        OptionButtons buttons;
        std::vector<int> styles;
    };
    // The digits are chat, picture, speed and music in that order. In 0121 the picture 1 gives
    // card style 1, the speed 2 gives 50 ms and the music 1 means off. A speed digit of 9 falls
    // back to button 1 and 100 ms, while a letter counts as 0, which for the speed means 200 ms.
    const Case cases[] = {
        {.name = "0121",
         .content = "0121",
         .readable = true,
         .music = false,
         .speedValue = 50,
         .interval = 50,
         .buttons = {0, 1, 2, 1},
         .styles = {1}},
        {.name = "0010",
         .content = "0010",
         .readable = true,
         .music = true,
         .speedValue = 100,
         .interval = 100,
         .buttons = {0, 0, 1, 0},
         .styles = {0}},
        {.name = "third digit 9",
         .content = "1090",
         .readable = true,
         .music = true,
         .speedValue = 100,
         .interval = 100,
         .buttons = {1, 0, 1, 0},
         .styles = {0}},
        {.name = "letters count as 0",
         .content = "x0a0",
         .readable = true,
         .music = true,
         .speedValue = 200,
         .interval = 200,
         .buttons = {0, 0, 0, 0},
         .styles = {0}},
        // A bad fourth digit keeps the buttons chosen so far but applies the defaults.
        {.name = "0002",
         .content = "0002",
         .readable = true,
         .music = true,
         .speedValue = 100,
         .interval = 110,
         .buttons = {0, 0, 0, 0},
         .styles = {0}},
        {.name = "five bytes",
         .content = "01210",
         .readable = true,
         .music = true,
         .speedValue = 100,
         .interval = 110,
         .buttons = {},
         .styles = {}},
        {.name = "empty",
         .content = "",
         .readable = true,
         .music = true,
         .speedValue = 100,
         .interval = 110,
         .buttons = {},
         .styles = {}},
        {.name = "missing",
         .content = "",
         .readable = false,
         .music = true,
         .speedValue = 100,
         .interval = 110,
         .buttons = {},
         .styles = {}},
    };
    for (const Case& c : cases) {
        PlayerOptions o;
        o.PrizeMusicOn = !c.music; // so that the defaults show
        // Starts from the other card style, so that the 0 of the defaults can be told from a value
        // nobody touched.
        o.CardStyle = 1;
        Applied applied;
        LoadSettings(c.content, c.readable, o, applied.effects());
        EXPECT_EQ(o.PrizeMusicOn, c.music) << c.name;
        EXPECT_EQ(o.SpeedValue, c.speedValue) << c.name;
        // Has to stop the test, since back() on an empty vector is undefined.
        ASSERT_FALSE(applied.intervals.empty()) << c.name;
        EXPECT_EQ(applied.intervals.back(), c.interval) << c.name;
        // An empty list means the row makes no claim about the callback. The card style of the
        // defaults is checked further down.
        if (!c.styles.empty()) {
            EXPECT_EQ(applied.styles, c.styles) << c.name;
        }
        // Only a content of four bytes has digits to choose buttons from.
        if (c.content.size() == 4) {
            EXPECT_EQ(o.buttons.chat, c.buttons.chat) << c.name;
            EXPECT_EQ(o.buttons.picture, c.buttons.picture) << c.name;
            EXPECT_EQ(o.buttons.speed, c.buttons.speed) << c.name;
        }
        if (c.interval == 110) {
            EXPECT_EQ(o.CardStyle, 0) << c.name; // the defaults give standard cards
        }
    }
}

TEST(SettingsFile, OkRoundTrip) {
    QTemporaryDir dir;
    const QString path = dir.filePath("setting.dat");
    PlayerOptions o;
    Applied applied;
    o.buttons = {1, 1, 2, 1}; // manual chat, sports cards, fast, no music
    // Applies the buttons at once and returns the digits to save, so one call serves both the
    // running game and the file.
    const QByteArray digits = applyOptionButtons(o, applied.effects());
    EXPECT_EQ(digits, "1121");
    EXPECT_FALSE(o.ChatAutoShow);
    EXPECT_FALSE(o.PrizeMusicOn);
    EXPECT_EQ(o.SpeedValue, 50);
    EXPECT_EQ(applied.styles, std::vector<int>{1});
    EXPECT_EQ(applied.intervals, std::vector<int>{50});
    ASSERT_TRUE(saveSettingsFile(path, digits));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "1121"); // four digits, no line end

    // Fresh options and a fresh recorder, so the values below can only come from the file.
    PlayerOptions again;
    Applied reread;
    LoadSettingsFile(path, again, reread.effects());
    EXPECT_EQ(again.buttons.chat, 1);
    EXPECT_EQ(again.buttons.picture, 1);
    EXPECT_EQ(again.buttons.speed, 2);
    EXPECT_EQ(again.buttons.music, 1);
    EXPECT_EQ(again.SpeedValue, 50);
    EXPECT_FALSE(again.PrizeMusicOn);

    // The options window shows "Cepat" again for the 50 ms interval.
    EXPECT_EQ(buttonsForState(again, 50).speed, 2);
    // The default interval of 110 shows the same middle button as 100, and from the slower side
    // 151 already shows button 0.
    EXPECT_EQ(buttonsForState(again, 100).speed, 1);
    EXPECT_EQ(buttonsForState(again, 110).speed, 1);
    EXPECT_EQ(buttonsForState(again, 151).speed, 0);
    EXPECT_EQ(buttonsForState(again, 200).speed, 0);

    EXPECT_FALSE(saveSettingsFile(dir.filePath("no/such/dir/setting.dat"), "0010"));
}

// A system install's folder is never written: the options go to the user's configuration
// folder, made on the first save; beside the program otherwise, as always.
TEST(SettingsFile, SystemInstallKeepsThePlayersOptionsInTheUsersFolder) {
    QTemporaryDir program;
    QTemporaryDir home;
    // A variable that isn't set gives a null array, which the end of the test needs to tell it
    // from one set to nothing.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    const QString portable = userFilePath(program.path(), QString::fromLatin1(kSettingsDatName));
    EXPECT_EQ(portable, program.filePath("setting.dat"));

    // The marker stays empty: that it exists is enough to change the answer of the same
    // userFilePath() call.
    QFile marker(program.filePath(QString::fromLatin1(kSystemInstallMarker)));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_TRUE(isSystemInstall(program.path()));
    const QString installed = userFilePath(program.path(), QString::fromLatin1(kSettingsDatName));
    EXPECT_EQ(installed, home.filePath("config/Mirelvanta/setting.dat"));
    // Neither config nor the folder in it exists when the test starts, so a successful save shows
    // that they have been made by now.
    ASSERT_TRUE(saveSettingsFile(installed, "1121"));
    PlayerOptions o;
    Applied applied;
    LoadSettingsFile(installed, o, applied.effects());
    EXPECT_EQ(o.SpeedValue, 50);
    // The marker is still the only file here, so nothing was written beside the program.
    EXPECT_EQ(QDir(program.path()).entryList(QDir::Files), QStringList{kSystemInstallMarker});

    // The environment belongs to the whole process, so later tests would otherwise look for their
    // configuration in a deleted folder.
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}
