#include "client/shell/ansi.h"
#include "client/shell/message_box_rules.h"
#include "client/shell/pick_random.h"
#include "client/shell/shell_open.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mv::shell;

TEST(MessageBoxRules, EmptyTitleBecomesTheProductName) {
    EXPECT_EQ(boxTitle(QString()), "Mirelvanta");
    EXPECT_EQ(boxTitle("Konfirmasi"), "Konfirmasi");
}

TEST(MessageBoxRules, OwnerIsTheLastVisibleWindowOtherThanTheTable) {
    struct Case {
        std::vector<WindowInfo> windows;
        int owner;
    };
    const Case cases[] = {
        {{}, -1},
        {{{"frmPlay", true}}, -1},
        {{{"frmLogin", false}, {"frmPlay", true}}, -1},
        {{{"frmLogin", false}, {"frmPlay", true}, {"frmBank", true}}, 2},
        {{{"frmBank", true}, {"FRMPLAY", true}}, 0}, // the table is named without regard to case
        {{{"frmLogin", true}, {"frmPlay", true}, {"frmBank", true}, {"frmChat", false}}, 2},
        {{{"frmTables", true}, {"frmChat", true}}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseBoxOwner(c.windows), c.owner) << c.windows.size();
}

TEST(MessageBoxRules, CentredOverTheOwnerRounded) {
    EXPECT_EQ(centredBoxPosition(QRect(0, 0, 800, 600), QSize(300, 100)), QPoint(250, 250));
    EXPECT_EQ(centredBoxPosition(QRect(100, 50, 355, 184), QSize(200, 101)), QPoint(178, 92));
    // A box larger than its owner lies off to the top left.
    EXPECT_EQ(centredBoxPosition(QRect(10, 10, 100, 100), QSize(300, 200)), QPoint(-90, -40));
}

TEST(MessageBoxRules, FlagsGiveIconAndButtons) {
    struct Case {
        int flags;
        BoxIcon icon;
        BoxButtons buttons;
    };
    for (const Case& c :
         {Case{16, BoxIcon::Critical, BoxButtons::Ok},
          Case{36, BoxIcon::Question, BoxButtons::YesNo},
          Case{48, BoxIcon::Exclamation, BoxButtons::Ok},
          Case{52, BoxIcon::Exclamation, BoxButtons::YesNo},
          Case{53, BoxIcon::Exclamation, BoxButtons::RetryCancel},
          Case{64, BoxIcon::Information, BoxButtons::Ok}, Case{0, BoxIcon::None, BoxButtons::Ok}}) {
        const BoxStyle s = decodeBoxFlags(c.flags);
        EXPECT_EQ(s.icon, c.icon) << c.flags;
        EXPECT_EQ(s.buttons, c.buttons) << c.flags;
    }
}

TEST(PickRandom, StaysInsideTheHalfOpenRange) {
    EXPECT_FLOAT_EQ(PickRandomFrom(5, 20, 0.0), 5.0f);
    EXPECT_LT(PickRandomFrom(5, 20, 0.99999999999), 20.0f); // would round to 20 in floats
    EXPECT_LT(PickRandomFrom(5, 20, std::nextafter(1.0, 0.0)), 20.0f);
    EXPECT_FLOAT_EQ(PickRandomFrom(5, 20, 0.5), 12.5f);
    EXPECT_FLOAT_EQ(PickRandomFrom(3, 3, 0.7), 3.0f);
    bool seen5 = false, seen20 = false;
    for (int i = 0; i < 20000; ++i) {
        const float r = PickRandom(5, 20);
        ASSERT_GE(r, 5.0f);
        ASSERT_LT(r, 20.0f);
        const long whole = std::lround(r);
        ASSERT_GE(whole, 5);
        ASSERT_LE(whole, 20);
        seen5 |= whole == 5;
        seen20 |= whole == 20;
    }
    EXPECT_TRUE(seen5 && seen20); // rounded, both ends occur
}

namespace {
struct RecordingOpener final : UrlOpener {
    std::vector<QUrl> opened;
    void openUrl(const QUrl& url) override { opened.push_back(url); }
};
} // namespace

TEST(ShellOpen, OpensOnlyWebAddresses) {
    RecordingOpener opener;
    const char* refused[] = {"file:///etc/passwd",
                             "/usr/bin/xterm",
                             "javascript:alert(1)",
                             "C:\\Windows\\system32\\cmd.exe",
                             "ftp://example.com/x",
                             "",
                             "http://",
                             "mailto:a@b.c",
                             "explorer.exe http://example.com",
                             "data:text/html,hi"};
    for (const char* t : refused)
        ShellOpen(QString::fromLatin1(t), opener);
    EXPECT_TRUE(opener.opened.empty());
    ShellOpen("http://example.com/promosi/infinitipoin", opener);
    ShellOpen(" HTTPS://example.com/download ", opener);
    ASSERT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(opener.opened[0].toString(), "http://example.com/promosi/infinitipoin");
    EXPECT_EQ(opener.opened[1].host(), "example.com");
}

TEST(Ansi, RoundTripsTheSingleByteCodePage) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    const QString text = fromAnsi(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(text[0x80], QChar(0x20AC)); // euro sign
    EXPECT_EQ(text[0xE9], QChar(0xE9));
    EXPECT_EQ(toAnsi(text), QByteArray(all.data(), 256));
    EXPECT_EQ(toAnsi(QString::fromUtf8("a\xe2\x98\x83z")), "a?z"); // no place for a snowman
    EXPECT_FALSE(isAnsi(QString::fromUtf8("\xe2\x98\x83")));
    EXPECT_TRUE(isAnsi("q#47]!%"));
}
