// The game history window and a table's special-result list as the player uses them, answered
// by a scripted server through the connection.
#include "client/forms/frm_history.h"
#include "client/forms/frm_play.h"
#include "client/forms/frm_special.h"
#include "client/forms/frm_tables.h"
#include "client/game/jackpot_keys.h"
#include "client/history/history.h"
#include "client/history/specials.h"
#include "client/lobby/lobby.h"
#include "protocol/history.h"
#include "tests/lobby/lobby_records.h"
#include "tests/support/accessible_walk.h"
#include "tests/support/table_window_rig.h"
#include "tests/support/wait.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace mv;

namespace {

using Cards = std::array<int, 7>;

// Reads back the card numbers that the seven images hold, in their left-to-right order, so a hand
// can be compared with a Cards value in one go.
Cards shownCards(const std::array<forms::CardImage*, 7>& images) {
    Cards out{};
    for (size_t i = 0; i < 7; ++i)
        out[i] = images[i]->card();
    return out;
}

// Puts the history, special-result and lobby controllers on the rig's connection and table window.
// The tests act as the server: deliver() hands in an answer and sent() gives the requests that
// went out.
struct HistoryWindows : test::TableWindowRig {
    std::unique_ptr<history::HistoryController> historyLogic;
    history::SpecialsController specialsLogic;
    std::unique_ptr<lobby::LobbyController> lobbyLogic;
    lobby::LobbyState lobbyState;
    forms::frmTables* lobbyWindow = nullptr;

    void SetUp() override {
        // The tests compare whole label texts such as "SCORE : 1,234,567", so the default locale
        // is fixed here and text made through it does not follow the machine's regional settings.
        QLocale::setDefault(QLocale::c());
        game::InitJackpotKeys();
        // The rig comes up before the controllers, which are built on its conn, window, session
        // and dispatcher.
        TableWindowRig::SetUp();
        historyLogic = std::make_unique<history::HistoryController>(*conn);
        historyLogic->setHost(window.get());
        // The factory runs when the controller needs a window, so a history closed and opened
        // again gets a new frmHistory and starts with an empty grid.
        historyLogic->setViewFactory(
            [this] { return new forms::frmHistory(*historyLogic, window.get()); });
        // Joins the table's mnHistori menu item to the controller; openHistory() goes in by this
        // way.
        actions.onOpenHistory = [this] { historyLogic->open(); };
        lobbyLogic = std::make_unique<lobby::LobbyController>(lobbyState, session, *conn, dialogs,
                                                              account.UserName, account.ResumeSeat);
        lobbyWindow = new forms::frmTables(*lobbyLogic, window.get());
        lobbyLogic->setView(lobbyWindow);
        lobbyLogic->setHost(window.get());
        // The special list is hosted by the lobby, not by the table: it is centred over the lobby
        // and disables the lobby's Frame1 while it is open.
        specialsLogic.setHost(lobbyWindow);
        specialsLogic.setViewFactory(
            [this] { return new forms::frmSpecial(specialsLogic, lobbyWindow); });
        // From here delivered answers reach the controllers: "his:" the history, "c:" the special
        // list and "a:" the lobby.
        dispatcher->handlers().history = historyLogic.get();
        dispatcher->handlers().specialResults = &specialsLogic;
        dispatcher->handlers().lobby = lobbyLogic.get();
    }

    // Opens the history from the menu and runs it up to its request. The checks in here do not
    // stop the test, so the caller must ASSERT the returned pointer before using it. The QPointer
    // turns null by itself when the window is deleted.
    QPointer<forms::frmHistory> openHistory() {
        window->command("mnHistori")->trigger();
        QPointer<forms::frmHistory> w(dynamic_cast<forms::frmHistory*>(historyLogic->window()));
        EXPECT_TRUE(w && w->isVisible());
        EXPECT_TRUE(historyLogic->timerRunning());
        EXPECT_TRUE(sent().empty()); // not before the timer
        // The delay is ended by calling the tick directly, so the test does not wait for the timer
        // and the request goes out at a known point.
        historyLogic->onLoadDelayTick();
        EXPECT_EQ(sent(1), std::vector<std::string>{"his:"});
        return w;
    }
    // The lobby open on the 500 tables, three rows, the second one chosen.
    void openLobby() {
        lobbyLogic->OpenLobby("500");
        lobbyLogic->onTabChangeDelayTick();
        EXPECT_EQ(sent(1), std::vector<std::string>{"a:500"});
        using test::lobbyRecord;
        deliver("a:" + lobbyRecord(11, "", {5000, 3000, 2000, 1000}, "/") +
                lobbyRecord(12, "", {5010, 3005, 2005, 1000}, "/") +
                lobbyRecord(13, "", {5020, 3010, 2010, 1002}, "/"));
        // selectRow counts from 1: row 2 is table 12, the same row that gridTable->item(1, 0)
        // names counting from 0.
        lobbyWindow->selectRow(2);
    }
    // Null when no special list is open, which the tests use to check that it has gone.
    QPointer<forms::frmSpecial> specialWindow() const {
        return dynamic_cast<forms::frmSpecial*>(specialsLogic.window());
    }
};

// One history round as the server sends it: eight fields parted by ";", in the order of the grid's
// columns. The cards and the result have "|" inside them, and rounds are joined with "*".
std::string record(const char* time, const char* cards, const char* result) {
    return std::string(time) + ";12;200;1400;1000;2200;" + cards + ";" + result;
}

} // namespace

TEST_F(HistoryWindows, HistoryWindowOpenedTwice) {
    EXPECT_TRUE(window->command("mnHistori")->isEnabled());
    QPointer<forms::frmHistory> w = openHistory();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Histori Game");
    EXPECT_EQ(w->size(), QSize(473, 338));
    EXPECT_EQ(w->pos(), w->screen()->availableGeometry().topLeft());
    EXPECT_FALSE(window->tableEnabled());
    // Until the answer comes, the frame is disabled and lblWait shows the waiting text; the same
    // label later names the chosen round's hand.
    EXPECT_FALSE(w->Frame2->isEnabled());
    EXPECT_TRUE(w->lblWait->isVisible());
    EXPECT_EQ(w->lblWait->text(), "Sedang proses");
    QTableWidget* grid = w->gridHistory;
    ASSERT_EQ(grid->columnCount(), 8);
    const char* headers[] = {"Waktu",       "Meja",         "Bet",   "Win",
                             "Credit Atas", "Credit Bawah", "kartu", "Hasil"};
    const int widths[] = {100, 50, 50, 75, 80, 80, 80, 40};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(grid->horizontalHeaderItem(c)->text(), headers[c]);
        // The cards and the result sit in the grid as hidden columns 6 and 7. Qt gives a hidden
        // column the width 0, so widths are compared for the first six alone.
        EXPECT_EQ(grid->isColumnHidden(c), c >= 6) << c;
        if (c < 6) {
            EXPECT_EQ(grid->columnWidth(c), widths[c]) << c;
        }
    }
    EXPECT_FALSE(grid->horizontalHeader()->sectionsClickable());
    EXPECT_FALSE(grid->horizontalHeader()->sectionsMovable());
    // The zig-zag: left edges 64 pixels apart, tops alternating.
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(w->Image1[i]->pos(), QPoint(8 + 64 * static_cast<int>(i), i % 2 ? 18 : 8));

    // Three rounds whose results have one, two and three parts: "5" reads FULL HOUSE, "4|1" reads
    // 4 OF A KIND MURNI and "1|1|J1" reads JACKPOT ROYAL FLUSH.
    deliver("his:" + record("13-12 21:05:09", "1|14|27|40|53|2|3", "5") + "*" +
            record("13-12 21:06:00", "55|55|55|55|55|55|55", "4|1") + "*" +
            record("13-12 21:07:00", "10|11|12|13|1|20|30", "1|1|J1"));
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_TRUE(w->Frame2->isEnabled());
    EXPECT_EQ(test::unnamedControls(w), std::vector<std::string>{}); // with the list in
    EXPECT_EQ(grid->item(0, 0)->text(), "13-12 21:05:09");
    EXPECT_EQ(grid->item(0, 5)->text(), "2200");
    // The first round is chosen without a click, so its hand name and cards are already on show.
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_TRUE(w->lblWait->isVisible());
    EXPECT_EQ(w->lblWait->text(), "FULL HOUSE");
    EXPECT_EQ(shownCards(w->Image1), (Cards{1, 14, 27, 40, 53, 2, 3}));

    // The player picks other rounds; code 55 is the card back.
    grid->setCurrentCell(1, 2);
    EXPECT_EQ(w->lblWait->text(), "4 OF A KIND MURNI");
    EXPECT_EQ(shownCards(w->Image1), (Cards{55, 55, 55, 55, 55, 55, 55}));
    // The back is drawn: its middle is not the black of the frame.
    const QImage back = w->Image1[0]->grab().toImage();
    EXPECT_NE(QColor(back.pixel(back.width() / 2, back.height() / 2)), QColor(Qt::black));
    grid->setCurrentCell(2, 0);
    EXPECT_EQ(w->lblWait->text(), "JACKPOT ROYAL FLUSH");
    if (qEnvironmentVariableIsSet("MV_SHOT_DIR"))
        w->grab().save(qEnvironmentVariable("MV_SHOT_DIR") + "/history.png");

    w->close();
    // Closing frees the table and clears the controller's pointer at once, while the widget itself
    // is deleted later from the event loop; hence the settle before the QPointer is checked.
    EXPECT_TRUE(window->tableEnabled());
    EXPECT_EQ(historyLogic->window(), nullptr);
    test::settle(20);
    EXPECT_TRUE(w.isNull());
    deliver("his:" + record("x", "1", "1")); // for a window that is gone: nothing

    // Opened again: empty, asked again; an empty history.
    w = openHistory();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->gridHistory->rowCount(), 0);
    deliver("his:");
    EXPECT_EQ(w->gridHistory->rowCount(), 0);
    // With no round to name, the label is hidden rather than left on its waiting text, and the
    // frame is still enabled.
    EXPECT_FALSE(w->lblWait->isVisible());
    EXPECT_TRUE(w->Frame2->isEnabled());
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(window->tableEnabled());
}

TEST_F(HistoryWindows, CardsAreDrawnForTheScreensPixelRatio) {
    for (qreal dpr : {1.0, 2.0}) {
        const render::SpriteSheet sheet = forms::smallCardSheet(dpr);
        ASSERT_EQ(sheet.count(), 65);
        // A cell is measured in device pixels: 57 by 109 at ratio 1, 114 by 218 at ratio 2.
        EXPECT_EQ(sheet.cell(54).size(), QSize(57, 109) * dpr) << dpr;
        EXPECT_EQ(sheet.cell(54).devicePixelRatio(), dpr);
        forms::CardImage card(sheet);
        card.setCard(55);
        const QImage shown = card.grab().toImage();
        // The grab follows the widget's own pixel ratio, not the sheet's, so a sheet made for
        // ratio 2 must still fill the same 57 by 109 logical area.
        EXPECT_EQ(shown.size(), QSize(57, 109) * card.devicePixelRatioF());
        card.setCard(66); // no such card: nothing drawn
        EXPECT_EQ(card.card(), 66);
    }
}

TEST_F(HistoryWindows, SpecialListFromTheLobbyRightClick) {
    openLobby();
    // The right click on the chosen row asks for its table.
    const QRect cell = lobbyWindow->gridTable->visualItemRect(lobbyWindow->gridTable->item(1, 0));
    // The click goes to the viewport because visualItemRect gives viewport coordinates and an item
    // view takes its mouse events there.
    QTest::mouseClick(lobbyWindow->gridTable->viewport(), Qt::RightButton, {}, cell.center());
    EXPECT_EQ(sent(1), std::vector<std::string>{"c:12"});

    // Each record holds the time, a kind code, the player, the bet, the score and the cards. One
    // kind code gives two texts: "jRFx" is "JP RF" in the list and "jpROYAL" in the details.
    const std::string three = protocol::encodeSpecials(
        {{"2026-12-13 21:05:09", "jRFx", "budi", "50", "44000", "1|10|11|12|13|2|3"},
         {"2026-12-13 22:00:00", "NJ4Kf", "dewi", "100", "2500", "4|17|30|43|5|6|7"},
         {"2026-03-04 07:08:09", "SFx", "sari", "200", "1234567", "2|3|4|5|6|55|8"}});
    deliver(three);
    QPointer<forms::frmSpecial> w = specialWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(test::unnamedControls(w), std::vector<std::string>{});
    EXPECT_EQ(w->windowTitle(), "History");
    EXPECT_EQ(w->size(), QSize(290, 302));
    const QRect lobbyFrame = lobbyWindow->frameGeometry();
    const QSize f = w->frameGeometry().size();
    // For a top-level window pos() is the corner of its frame, so the centring is worked out from
    // frame sizes on both sides.
    EXPECT_EQ(w->pos(), QPoint(lobbyFrame.left() + (lobbyFrame.width() - f.width()) / 2,
                               lobbyFrame.top() + (lobbyFrame.height() - f.height()) / 2));
    EXPECT_FALSE(lobbyWindow->Frame1->isEnabled());
    ASSERT_EQ(w->List1->count(), 3);
    // Each line is ten characters wide, the kind at the left and the bet flush right, so the bets
    // line up in a fixed-width font.
    EXPECT_EQ(w->List1->item(0)->text(), "JP RF   50");
    EXPECT_EQ(w->List1->item(1)->text(), "M  4K  100");
    EXPECT_EQ(w->List1->item(2)->text(), "SF     200");
    // This list opens on its last record, unlike the history, which opens on its first.
    EXPECT_EQ(w->List1->currentRow(), 2);
    EXPECT_EQ(w->lblTable->text(), "MEJA  : 12");
    EXPECT_EQ(w->lblPlayer->text(), "NAMA  : sari");
    // The year is dropped and the day put before the month: 2026-03-04 becomes 04-03.
    EXPECT_EQ(w->lblTime->text(), "JAM   : 04-03 07:08:09");
    EXPECT_EQ(w->lblType->text(), "TIPE  : STR");
    EXPECT_EQ(w->lblBet->text(), "BET   : 200");
    EXPECT_EQ(w->lblScore->text(), "SCORE : 1,234,567");
    EXPECT_EQ(shownCards(w->Image1), (Cards{2, 3, 4, 5, 6, 55, 8}));
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(w->Image1[i]->pos(), QPoint(8 + 32 * static_cast<int>(i), i % 2 ? 18 : 8));
    ASSERT_EQ(specialsLogic.SpecialList().size(), 3u);
    EXPECT_EQ(specialsLogic.SpecialList()[0].Kind, "jpROYAL");

    // A click on the first line shows it.
    const QRect first = w->List1->visualItemRect(w->List1->item(0));
    QTest::mouseClick(w->List1->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(w->lblType->text(), "TIPE  : jpROYAL");
    EXPECT_EQ(w->lblScore->text(), "SCORE : 44,000");
    EXPECT_EQ(shownCards(w->Image1), (Cards{1, 10, 11, 12, 13, 2, 3}));
    w->List1->setCurrentRow(1); // the keyboard moves the selection too
    EXPECT_EQ(w->lblType->text(), "TIPE  : m4Kf");
    if (qEnvironmentVariableIsSet("MV_SHOT_DIR"))
        w->grab().save(qEnvironmentVariable("MV_SHOT_DIR") + "/specials.png");

    // A second answer while it is open replaces the list in the same window.
    deliver(protocol::encodeSpecials(
        {{"2026-12-14 01:02:03", "5Kx", "raja", "10", "0", "1|2|3|4|5|6|7"}}));
    // The same window object must be kept; a second one would leave the first open over the lobby.
    ASSERT_EQ(specialWindow(), w.data());
    ASSERT_EQ(w->List1->count(), 1);
    EXPECT_EQ(w->List1->item(0)->text(), "5K      10");
    // A score of "0" is shown as a blank, not as a zero.
    EXPECT_EQ(w->lblScore->text(), "SCORE : ");
    EXPECT_EQ(w->lblTime->text(), "JAM   : 14-12 01:02:03");
    EXPECT_FALSE(lobbyWindow->Frame1->isEnabled());

    w->close();
    EXPECT_TRUE(lobbyWindow->Frame1->isEnabled());
    test::settle(20);
    EXPECT_TRUE(w.isNull());

    // An answer without records: the window with an empty list and the bare labels.
    lobbyWindow->selectRow(3);
    deliver("c:");
    w = specialWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->List1->count(), 0);
    // The answer carries no table number; the label takes it from the lobby's chosen row, which is
    // now the third, table 13.
    EXPECT_EQ(w->lblTable->text(), "MEJA  : 13");
    EXPECT_EQ(w->lblScore->text(), "SCORE : ");
    EXPECT_EQ(w->lblPlayer->text(), "NAMA  : ");
    w->close();

    // With the lobby closed, an answer has nowhere to go.
    lobbyWindow->closeLobby();
    deliver(three);
    EXPECT_EQ(specialWindow(), nullptr);
}

// The list belongs to the lobby: the lobby cannot be closed from under it, and when the lobby
// goes by the program's own doing, the list goes first. Then both open again as before.
TEST_F(HistoryWindows, SpecialListGoesWithItsLobby) {
    const std::string one = protocol::encodeSpecials(
        {{"2026-12-13 21:05:09", "jRFx", "budi", "50", "44000", "1|10|11|12|13|2|3"}});
    // The second pass shows that the forced close left nothing behind: the lobby asks for its
    // tables again and a new list opens over it.
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        openLobby();
        deliver(one);
        QPointer<forms::frmSpecial> w = specialWindow();
        ASSERT_TRUE(w && w->isVisible());

        // Both the close box and Esc are refused while the list is open, so the lobby, the list
        // and the disabled table stay as they were.
        lobbyWindow->close(); // the close box
        QTest::keyClick(lobbyWindow, Qt::Key_Escape);
        EXPECT_TRUE(lobbyWindow->isVisible());
        EXPECT_TRUE(w && w->isVisible());
        EXPECT_FALSE(lobbyWindow->Frame1->isEnabled());
        EXPECT_FALSE(window->tableEnabled());

        deliver("a:Meja ditutup"); // a short text instead of a list closes the lobby
        EXPECT_FALSE(lobbyWindow->isVisible());
        // The lobby is hidden at once, but the list's deletion may need further turns of the event
        // loop, so it is waited for.
        EXPECT_TRUE(test::waitUntil([&] { return w.isNull(); }));
        EXPECT_EQ(specialWindow(), nullptr);
        // The lobby window is used again for the next opening, so its frame must not stay disabled
        // after the list has gone.
        EXPECT_TRUE(lobbyWindow->Frame1->isEnabled());
    }
    // With the list closed first, the close box closes the lobby.
    openLobby();
    deliver(one);
    QPointer<forms::frmSpecial> w = specialWindow();
    ASSERT_TRUE(w);
    w->close();
    lobbyWindow->close();
    EXPECT_FALSE(lobbyWindow->isVisible());
}

// A screen reader has a name for every control the keyboard reaches.
TEST_F(HistoryWindows, EveryControlHasAName) {
    // Checked here while the list is still awaited; HistoryWindowOpenedTwice makes the same check
    // with rounds in the grid.
    QPointer<forms::frmHistory> w = openHistory();
    ASSERT_TRUE(w);
    EXPECT_EQ(test::unnamedControls(w), std::vector<std::string>{});
}
