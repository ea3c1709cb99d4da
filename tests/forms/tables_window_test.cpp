/*
 * Drives the lobby window with the real controller behind it and fakes for connection, dialogs and
 * host. Rows go in through setRow and are checked twice, as cell text and as pixels of a grabbed
 * image, because the text says nothing of colour. The other tests follow opening, closing by key
 * and the accessible names.
 */
#include "client/forms/frm_tables.h"
#include "client/game/jackpot_keys.h"
#include "tests/support/accessible_walk.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/fake_sender.h"
#include "tests/support/lobby_fakes.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace mv;

namespace {

// Pixels in a rectangle of the image that are clearly red (the colour of the top hands).
int redPixels(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.red() > 150 && c.green() < 90 && c.blue() < 90;
        }
    }
    return n;
}

struct TablesWindow : ::testing::Test {
    // Declaration order matters: controller is built from the members above it and window from
    // controller, and destruction runs in reverse, so nothing is torn down before its user.
    test::FakeDialogs dialogs;
    test::FakeSender conn;
    lobby::LobbyState state;
    game::TableSession session;
    std::string user = "BUDI";
    bool resume = false;
    lobby::LobbyController controller{state, session, conn, dialogs, user, resume};
    test::FakeLobbyHost host;
    forms::frmTables window{controller};

    void SetUp() override {
        game::InitJackpotKeys();
        controller.setView(&window);
        controller.setHost(&host);
    }
};

} // namespace

TEST_F(TablesWindow, GridAndSpecialsColours) {
    EXPECT_EQ(window.size(), QSize(757, 489));
    EXPECT_EQ(window.SSTab1->count(), 6);
    EXPECT_EQ(window.SSTab1->tabText(3), "181-350=50c");
    EXPECT_EQ(window.gridTable->columnCount(), 7);
    EXPECT_EQ(window.gridTable->horizontalHeaderItem(0)->text(), "Meja");

    lobby::TableEntry royal;
    royal.Number = "12";
    royal.Jackpot = {0, 1000, 900, 300, 250};
    // Each character is a result code: 0x65 is 101 and reads as ROYAL, 0x91 is 145 and reads as
    // jp4K. The slash between them is kept in the cell text.
    royal.Specials = "\x65\x65/\x91";
    lobby::TableEntry quads;
    quads.Number = "13";
    quads.Player = "RAJA";
    quads.Specials = "\x71/\x91";
    // setRow counts rows from 1 and the grid's items from 0, so row 1 is read back as item(0,
    // column).
    window.setRow(1, royal);
    window.setRow(2, quads);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(window.gridTable->item(0, 0)->text(), " 12");
    EXPECT_EQ(window.gridTable->item(1, 1)->text(), " RAJA");
    EXPECT_EQ(window.gridTable->item(0, 2)->text(), " 1000");
    EXPECT_EQ(window.gridTable->item(0, 6)->text(), " ROYAL ROYAL  / jp4K ");

    window.selectRow(2); // keep the royal row unselected, drawn black on its tint
    const QImage shot = window.grab().toImage();
    const QRect r0 = window.gridTable->visualItemRect(window.gridTable->item(0, 6));
    const QRect r1 = window.gridTable->visualItemRect(window.gridTable->item(1, 6));
    // visualItemRect answers in viewport coordinates while the image covers the whole window, so
    // the rectangles are shifted by the viewport's place in it.
    const QPoint offset = window.gridTable->viewport()->mapTo(&window, QPoint(0, 0));
    EXPECT_GT(redPixels(shot, r0.translated(offset)), 20);
    EXPECT_EQ(redPixels(shot, r1.translated(offset)), 0);
    if (qEnvironmentVariableIsSet("MV_SHOT_DIR"))
        shot.save(qEnvironmentVariable("MV_SHOT_DIR") + "/lobby.png");
}

TEST_F(TablesWindow, ClosingGivesTheTableBack) {
    controller.OpenLobby("100");
    EXPECT_TRUE(window.isVisible());
    // The host's table stays disabled while the lobby is open; Escape has to enable it again.
    EXPECT_FALSE(host.tableEnabled);
    EXPECT_EQ(window.SSTab1->currentIndex(), 2);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(host.tableEnabled);
    EXPECT_FALSE(controller.timerRunning());
}

// A screen reader has a name for every control the keyboard reaches.
TEST_F(TablesWindow, EveryControlHasAName) {
    EXPECT_EQ(test::unnamedControls(&window), std::vector<std::string>{});
}
