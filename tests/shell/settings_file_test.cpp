#include "client/shell/settings_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mv::shell;

namespace {

// The callbacks made by effects() capture this object's address, so an Applied must stay alive and
// in place for as long as its effects may be called.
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
        bool readable;
        bool music;
        int speedValue;
        int interval; // the last interval set
        OptionButtons buttons;
        std::vector<int> styles;
    };
    const Case cases[] = {
        {"0121", "0121", true, false, 50, 50, {0, 1, 2, 1}, {1}},
        {"0010", "0010", true, true, 100, 100, {0, 0, 1, 0}, {0}},
        {"third digit 9", "1090", true, true, 100, 100, {1, 0, 1, 0}, {0}},
        {"letters count as 0", "x0a0", true, true, 200, 200, {0, 0, 0, 0}, {0}},
        // A bad fourth digit keeps the buttons chosen so far but applies the defaults.
        {"0002", "0002", true, true, 100, 110, {0, 0, 0, 0}, {0}},
        {"five bytes", "01210", true, true, 100, 110, {}, {}},
        {"empty", "", true, true, 100, 110, {}, {}},
        {"missing", "", false, true, 100, 110, {}, {}},
    };
    for (const Case& c : cases) {
        PlayerOptions o;
        o.PrizeMusicOn = !c.music; // so that the defaults show
        o.CardStyle = 1;
        Applied applied;
        LoadSettings(c.content, c.readable, o, applied.effects());
        EXPECT_EQ(o.PrizeMusicOn, c.music) << c.name;
        EXPECT_EQ(o.SpeedValue, c.speedValue) << c.name;
        ASSERT_FALSE(applied.intervals.empty()) << c.name;
        EXPECT_EQ(applied.intervals.back(), c.interval) << c.name;
        if (!c.styles.empty()) {
            EXPECT_EQ(applied.styles, c.styles) << c.name;
        }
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
    // One call does both halves of the work: it applies the buttons to the options and effects,
    // and returns the digits to be saved.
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

    // Fresh options and a fresh recorder, so that what is checked below can come only from the
    // file.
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
    // Intervals map back to buttons by range, not by exact match: 100 and the default 110 both
    // give 1, while 151 and 200 both give 0.
    EXPECT_EQ(buttonsForState(again, 100).speed, 1);
    EXPECT_EQ(buttonsForState(again, 110).speed, 1);
    EXPECT_EQ(buttonsForState(again, 151).speed, 0);
    EXPECT_EQ(buttonsForState(again, 200).speed, 0);

    // The parent directories do not exist and are not created, so the save reports failure through
    // its return value.
    EXPECT_FALSE(saveSettingsFile(dir.filePath("no/such/dir/setting.dat"), "0010"));
}
