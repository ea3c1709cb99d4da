/*
 * Checks how the reconnect switch is read from two ini files and the environment, and how it is
 * written back into the player's file. The program's file counts least, the player's file goes
 * over it, and MIRELVANTA_RECONNECT goes over both. The tests work on real files in a temporary
 * folder, and what saveReconnect writes is read again through loadReconnect.
 */
#include "client/settings/reconnect_setting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace mv::settings;

namespace {

struct Files {
    // Must stay the first member: the two paths below are built from it, and members are
    // initialised in the order they are declared.
    QTemporaryDir dir;
    QString program = dir.filePath("program/mirelvanta.ini");
    QString user = dir.filePath("user/mirelvanta.ini");
    // Makes the folders but no files, so a path that was never written stands for a file that
    // isn't there.
    Files() {
        QDir(dir.path()).mkpath("program");
        QDir(dir.path()).mkpath("user");
    }
    static void write(const QString& path, const QByteArray& content) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // A file that can't be opened reads as empty, the same as one without content.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST(ReconnectSetting, OffUnlessAFileSaysOneAndThePlayersFileHasTheLastWord) {
    struct Row {
        // No value means no file is written at all.
        std::optional<QByteArray> program, user;
        bool on;
    };
    // Only a plain 1 inside [client] switches on, with blanks around it allowed. The last row
    // gives its length, 20, because the zero as its second byte would otherwise end the text
    // there.
    const Row rows[] = {
        {std::nullopt, std::nullopt, false},
        {"[client]\nreconnect=1\n", std::nullopt, true},
        {"[client]\nreconnect=1\n", "[client]\nreconnect=0\n", false},
        {"[client]\nreconnect=0\n", "[client]\nreconnect=1\n", true},
        {"[client]\nreconnect=1\n", "[server]\nhost=x\n", true}, // the player's file is silent
        {"[client]\nreconnect=2\n", std::nullopt, false},
        {"[client]\nreconnect=true\n", std::nullopt, false},
        {"[client]\nreconnect = 1 \n", std::nullopt, true},
        {"reconnect=1\n", std::nullopt, false}, // not in its group
        {QByteArray("\xff\x00[client\x01\nreconnect", 20), std::nullopt, false},
    };
    for (const Row& r : rows) {
        Files f;
        if (r.program)
            Files::write(f.program, *r.program);
        if (r.user)
            Files::write(f.user, *r.user);
        EXPECT_EQ(loadReconnect(f.program, f.user), r.on)
            << r.program.value_or("-").toStdString() << " / " << r.user.value_or("-").toStdString();
    }
}

TEST(ReconnectSetting, TheEnvironmentOverridesBothFiles) {
    Files f;
    Files::write(f.user, "[client]\nreconnect=1\n");
    // The player's file says 1, so 0 is the value that has to win against it.
    for (const auto& [value, on] :
         {std::pair{"0", false}, {"1", true}, {"", true}, {"yes", true}}) {
        QProcessEnvironment env;
        env.insert("MIRELVANTA_RECONNECT", value);
        EXPECT_EQ(loadReconnect(f.program, f.user, env), on) << value;
    }
    QProcessEnvironment on;
    on.insert("MIRELVANTA_RECONNECT", "1");
    EXPECT_TRUE(loadReconnect(QString(), QString(), on));
}

TEST(ReconnectSetting, SavingChangesTheOneKeyAndKeepsEveryOtherLine) {
    struct Row {
        QByteArray before;
        bool on;
        QByteArray after;
    };
    // A key not yet there goes right under [client], and a group not yet there goes to the end
    // after a blank line. Repeated keys in the group become one, while the same key under [x]
    // keeps its 5.
    const Row rows[] = {
        {"", true, "[client]\nreconnect=1\n"},
        {"; the operator's note\n[server]\nhost=game.example\n", true,
         "; the operator's note\n[server]\nhost=game.example\n\n[client]\nreconnect=1\n"},
        {"[client]\nreconnect=1\nother=x\n[server]\nport=8989\n", false,
         "[client]\nreconnect=0\nother=x\n[server]\nport=8989\n"},
        {"[client]\nother=x\n[server]\nport=8989", true,
         "[client]\nreconnect=1\nother=x\n[server]\nport=8989\n"},
        {"[client]\nreconnect=0\nreconnect=0\n[x]\nreconnect=5\n", true,
         "[client]\nreconnect=1\n[x]\nreconnect=5\n"},
        {"[clientele]\nreconnect=0\n", true, "[clientele]\nreconnect=0\n\n[client]\nreconnect=1\n"},
    };
    for (const Row& r : rows) {
        Files f;
        // The first row leaves the file out, so saving has to create it.
        if (!r.before.isEmpty())
            Files::write(f.user, r.before);
        ASSERT_TRUE(saveReconnect(f.user, r.on)) << r.before.toStdString();
        EXPECT_EQ(Files::read(f.user).toStdString(), r.after.toStdString());
        EXPECT_EQ(loadReconnect(QString(), f.user), r.on) << r.before.toStdString();
    }
}

TEST(ReconnectSetting, AFileTooLargeOrUnwritableIsLeftAlone) {
    Files f;
    const QByteArray large(1 << 20, 'a');
    Files::write(f.user, large + 'b'); // one byte over the limit
    EXPECT_FALSE(saveReconnect(f.user, true));
    EXPECT_EQ(Files::read(f.user).size(), (1 << 20) + 1);
    EXPECT_FALSE(loadReconnect(QString(), f.user));
    // The added text is 14 bytes long, so the file has exactly 1048576 bytes, the largest size
    // still accepted.
    Files::write(f.user, large.left((1 << 20) - 14) + "\n[client]\nx=1\n"); // at the limit
    EXPECT_TRUE(saveReconnect(f.user, true));
    // Saving creates a file but not the folders above it.
    EXPECT_FALSE(saveReconnect(f.dir.filePath("missing/folder/mirelvanta.ini"), true));
}
