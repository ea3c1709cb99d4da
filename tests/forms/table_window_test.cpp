#include "client/forms/frm_play.h"
#include "client/game/jackpot_keys.h"
#include "client/net/dispatcher.h"
#include "client/platform/virtual_keys.h"
#include "client/settings/reconnect_setting.h"
#include "protocol/cards.h"
#include "tests/support/accessible_walk.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/messages.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/table_window_rig.h"
#include "tests/support/wait.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace mv;
using test::stageCards;

namespace {

constexpr int kBackCell = protocol::kBackCell;

// The rig's table with the table window itself attached to the game.
struct TableWindow : test::TableWindowRig {
    void seat(int32_t credit) { TableRig::seat("100", credit); }
    // A flush (x5) whose cards outside the hand are slots 1 and 3.
    static std::string flush(int creditMoney, int balance, const std::string& hidden,
                             const std::string& stage, const std::string& status) {
        return protocol::encode(protocol::RoundResult{.hand = "6",
                                                      .outside = "2|4",
                                                      .jackpot1 = "900",
                                                      .jackpot2 = "800",
                                                      .jackpot3 = "700",
                                                      .jackpot4 = "600",
                                                      .credit = std::to_string(creditMoney),
                                                      .balance = std::to_string(balance),
                                                      .colokanHit = "0",
                                                      .jackpotWon = "0",
                                                      .doublePay = "0",
                                                      .spin = "0",
                                                      .hidden = hidden,
                                                      .stage = stage,
                                                      .status = status,
                                                      .bonus = "0"});
    }
    void shot(const char* name) {
        if (qEnvironmentVariableIsSet("MV_SHOT_DIR"))
            window->grab().save(qEnvironmentVariable("MV_SHOT_DIR") + "/" + name + ".png");
    }
};

} // namespace

TEST_F(TableWindow, DealsIntoTheCardBoxes) {
    seat(1000);
    EXPECT_EQ(window->zoomLevel(), 2);
    EXPECT_TRUE(window->canvas().logo.visible);
    conn->startHeartbeat();
    QTest::keyClick(window.get(), Qt::Key_B);
    ASSERT_TRUE(peer.waitForMessages(1));
    EXPECT_EQ(peer.received()[0], "n:1");
    runDeal();
    deliver(stageCards(1, "13|40"));
    runDeal();
    const auto& boxes = window->canvas().boxes;
    EXPECT_EQ(boxes[0].rect, QRect(10, 212, 113, 218));
    EXPECT_EQ(boxes[1].rect, QRect(80, 230, 113, 218));
    EXPECT_TRUE(boxes[0].visible && boxes[1].visible && boxes[2].visible);
    EXPECT_FALSE(boxes[3].visible);
    EXPECT_EQ(boxes[1].cell, 54); // face down
    EXPECT_FALSE(window->canvas().logo.visible);

    // The green key is transparent: the black table shows at the card's rounded corner.
    const QImage shown = window->grab().toImage();
    const QPoint corner = window->centralWidget()->mapTo(window.get(), boxes[0].rect.topLeft());
    const QColor c = shown.pixelColor(corner);
    EXPECT_LT(c.green(), 60) << c.name().toStdString();
    shot("table_stage1");
}

TEST_F(TableWindow, PointerClicksAndZoom) {
    seat(1000);
    conn->startHeartbeat();
    const render::Geometry& g = window->geometry();
    window->pointerAt(QPoint(g.OriginX + 2 * g.CellWidth, g.OriginY + g.RowHeight + 2));
    EXPECT_NE(window->centralWidget()->cursor().shape(), Qt::ArrowCursor);
    window->pointerAt(QPoint(g.PayAmountX, g.OriginY + 2));
    EXPECT_EQ(window->centralWidget()->cursor().shape(), Qt::ArrowCursor);

    window->clickAt(QPoint(g.OriginX + 2 * g.CellWidth, g.OriginY + g.RowHeight + 2),
                    Qt::LeftButton);
    ASSERT_TRUE(peer.waitForMessages(1));
    EXPECT_EQ(peer.received()[0], "v:");
    deliver("h:200;49800");

    const QSize screen = window->screen()->size();
    window->changeZoom(3);
    if (!render::screenFitsLargeLevels(screen)) {
        // The test screen is small: the command is refused with its message.
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0], (test::ShownBox{"Tidak bisa mengubah mode layar", 16, ""}));
        EXPECT_EQ(window->zoomLevel(), 2);
        dialogs.shown.clear();
        window->ApplyZoom(3);
    }
    EXPECT_EQ(window->zoomLevel(), 3);
    EXPECT_EQ(window->geometry().CardWidth, 165);
    EXPECT_EQ(window->canvas().boxes[0].rect.size(), QSize(165, 318));
    EXPECT_EQ(window->centralWidget()->size(), window->geometry().canvas);
    s.Round = game::RoundPhase::Betting;
    window->changeZoom(2);
    EXPECT_EQ(window->zoomLevel(), 3);
    s.Round = game::RoundPhase::Ready;

    // F7 takes the strip away and back.
    const int top = window->geometry().OriginY;
    QTest::keyClick(window.get(), Qt::Key_F7);
    EXPECT_FALSE(account.IsNewWindows);
    EXPECT_EQ(window->geometry().OriginY, top - 25);
    QTest::keyClick(window.get(), Qt::Key_F7);
    EXPECT_EQ(window->geometry().OriginY, top);
    shot("table_level3");
    window->changeZoom(2);
    EXPECT_EQ(window->zoomLevel(), 2);
    window->changeZoom(2); // already chosen: nothing
    EXPECT_EQ(window->zoomLevel(), 2);
    EXPECT_TRUE(dialogs.shown.empty());
}

// The three level items of the View menu: one checked, always the level in use, whether the
// choice was applied, refused for the screen, ignored during a round or already checked.
TEST_F(TableWindow, ZoomMenuChecksFollowTheLevelInUse) {
    seat(1000);
    auto checks = [&] {
        return std::vector<bool>{window->command("mnuz2x")->isChecked(),
                                 window->command("mnuz1x")->isChecked(),
                                 window->command("mnuz3x")->isChecked()};
    };
    auto expected = [&] {
        const int level = window->zoomLevel();
        return std::vector<bool>{level == 2, level == 3, level == 4};
    };
    const bool fits = render::screenFitsLargeLevels(window->screen()->size());
    struct Step {
        QAction* item;
        bool roundStarted;
    };
    const Step steps[] = {
        {.item = window->command("mnuz2x"), .roundStarted = false},
        {.item = window->command("mnuz1x"), .roundStarted = true},
        {.item = window->command("mnuz1x"), .roundStarted = false},
        {.item = window->command("mnuz1x"), .roundStarted = false},
        {.item = window->command("mnuz3x"), .roundStarted = true},
        {.item = window->command("mnuz2x"), .roundStarted = false},
    };
    for (const Step& step : steps) {
        s.Round = step.roundStarted ? game::RoundPhase::Betting : game::RoundPhase::Ready;
        step.item->trigger();
        EXPECT_EQ(checks(), expected()) << step.item->text().toStdString();
    }
    if (!fits) {
        EXPECT_EQ(window->zoomLevel(), 2);
        EXPECT_EQ(dialogs.shown.size(), 4u); // every large level refused, with the message
    }
}

// While a window the table owns is open, the table's close box does nothing.
TEST_F(TableWindow, CloseBoxWhileAnOwnedWindowIsOpenDoesNothing) {
    seat(0);
    window->command("mnPilihan")->trigger();
    ASSERT_TRUE(window->options()->isVisible());
    window->close();
    EXPECT_TRUE(dialogs.shown.empty()); // no question to leave
    EXPECT_TRUE(window->isVisible());
    window->options()->reject();
    EXPECT_TRUE(window->tableEnabled());
    dialogs.answers.push_back(shell::box::IdNo);
    window->close(); // now it asks
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Konfirmasi");
}

// A bet or coin key held with Shift acts as the key itself.
TEST_F(TableWindow, KeysHeldWithShiftActAsTheKey) {
    seat(1000);
    conn->startHeartbeat();
    QTest::keyClick(window.get(), Qt::Key_Plus, Qt::ShiftModifier); // Shift and "="
    ASSERT_TRUE(peer.waitForMessages(1));
    EXPECT_EQ(peer.received().back(), "v:");
    deliver("h:2200;47800");
    peer.clearReceived();
    QTest::keyClick(window.get(), Qt::Key_Exclam, Qt::ShiftModifier); // Shift and "1"
    ASSERT_TRUE(peer.waitForMessages(1));
    EXPECT_EQ(peer.received().back(), "n:1");
    EXPECT_EQ(s.StageBet[1], 50);
}

// The name turns to capitals when the screen before a seat is drawn, by the announcement's
// load; showing the table window alone leaves it as the login took it.
TEST_F(TableWindow, NameTurnsToCapitalsWithTheScreenBeforeASeat) {
    s.AtTable = false;
    account.UserName = "budi";
    window->loadSettingsAndShow();
    window->repaint();
    EXPECT_EQ(account.UserName, "budi");
    window->showAnnouncement();
    EXPECT_EQ(account.UserName, "BUDI");
    window->pengumuman()->accept();
}

// What a click lands on, by where it is: the star over everything, then the zones, the card
// boxes (only when shown), the logo, and the card band with its edges.
TEST_F(TableWindow, ClickTargetsByPoint) {
    using game::ClickTarget;
    const render::Geometry& g = window->geometry();
    for (int slot = 0; slot < 7; ++slot)
        window->setCardBoxVisible(slot, false);
    const int bandBottom = g.cardPos[0].y() + g.CardHeight + g.CardStagger;
    struct Case {
        const char* where;
        QPoint p;
        bool logo, box6;
        ClickTarget target;
    };
    const Case cases[] = {
        {.where = "star",
         .p = g.star.center(),
         .logo = true,
         .box6 = false,
         .target = ClickTarget::Star},
        {.where = "CREDIT label",
         .p = {g.OriginX + 2 * g.CellWidth, g.OriginY + g.RowHeight},
         .logo = true,
         .box6 = false,
         .target = ClickTarget::BetZone},
        {.where = "rank line",
         .p = {g.OriginX + g.CellWidth, g.OriginY},
         .logo = true,
         .box6 = false,
         .target = ClickTarget::RankZone},
        {.where = "logo",
         .p = g.logo.center(),
         .logo = true,
         .box6 = false,
         .target = ClickTarget::Logo},
        {.where = "logo hidden: the band",
         .p = g.logo.center(),
         .logo = false,
         .box6 = false,
         .target = ClickTarget::CardBox},
        {.where = "card box over the logo",
         .p = g.cardPos[6] + QPoint(5, 5),
         .logo = true,
         .box6 = true,
         .target = ClickTarget::CardBox},
        {.where = "band's bottom edge",
         .p = {g.OriginX, bandBottom},
         .logo = false,
         .box6 = false,
         .target = ClickTarget::CardBox},
        {.where = "below the band",
         .p = {g.OriginX, bandBottom + 1},
         .logo = false,
         .box6 = false,
         .target = ClickTarget::Window},
        {.where = "paytable",
         .p = {g.PayAmountX, g.OriginY + 2},
         .logo = true,
         .box6 = false,
         .target = ClickTarget::Window},
    };
    for (const Case& c : cases) {
        window->setLogoVisible(c.logo);
        window->setCardBox(6, 0, 0, c.box6);
        EXPECT_EQ(window->canvas().targetAt(c.p), c.target) << c.where;
    }
}

TEST_F(TableWindow, DemoWithoutCredit) {
    seat(0);
    EXPECT_FALSE(s.TableActive);
    for (int i = 0; i < 11; ++i)
        game->life.onDemoAnimationTick();
    int visible = 0;
    for (const auto& b : window->canvas().boxes)
        visible += b.visible;
    EXPECT_EQ(visible, 7);
    EXPECT_EQ(window->canvas().boxes[4].cell, 38);
    shot("table_demo");
}

TEST_F(TableWindow, WinningRoundAtEveryLevel) {
    for (int level : {2, 3, 4}) {
        window->ApplyZoom(level);
        s = game::TableState{};
        seat(1000);
        conn->startHeartbeat();
        peer.clearReceived();
        QTest::keyClick(window.get(), Qt::Key_B);
        runDeal();
        deliver(stageCards(1, "1|14"));
        runDeal();
        QTest::keyClick(window.get(), Qt::Key_Space); // open all from stage 2
        runDeal();
        deliver(flush(2000, 49000, "13|20|5|9|11", "2", "07"));
        runDeal();
        ASSERT_EQ(s.Round, game::RoundPhase::ResultShown) << level;
        ASSERT_TRUE(s.WinPending) << level;
        // The two cards outside the flush are dimmed; the row blinks.
        EXPECT_EQ(window->canvas().boxes[1].brightness, -70) << level;
        EXPECT_EQ(window->canvas().boxes[3].brightness, -70) << level;
        EXPECT_EQ(window->canvas().boxes[0].brightness, 0) << level;
        ASSERT_TRUE(game->animator.blinkRunning());
        game->animator.onBlinkTick(); // off
        game->animator.onBlinkTick(); // on again
        shot(qPrintable(QStringLiteral("table_win_level%1").arg(level)));
        // Collect, pay out, pause: ready again.
        QTest::keyClick(window.get(), Qt::Key_Return);
        for (int i = 0; i < 20000 && game->animator.transferRunning(); ++i)
            game->animator.onPayoutStepTick();
        for (int i = 0; i < 10 && game->animator.pauseRunning(); ++i)
            game->animator.onPostRoundPauseTick();
        EXPECT_EQ(s.Credit, 1000) << level; // the server's figure
        EXPECT_TRUE(s.TableActive) << level;
        EXPECT_TRUE(window->canvas().logo.visible) << level;
    }
}

// A whole round with the table's real timers at the fastest reveal, the test playing the
// server's part.
TEST_F(TableWindow, RoundEndToEndWithRealTimers) {
    shell::GameTimer::setManual(false);
    options.buttons.speed = 2;
    options.SpeedValue = 50;
    seat(1000);
    conn->startHeartbeat();
    EXPECT_EQ(game->animator.dealInterval(), 50);

    auto expectSent = [&](const std::string& message) {
        ASSERT_TRUE(peer.waitForMessages(1, 5000)) << "waiting for " << message;
        EXPECT_EQ(peer.received().front(), message);
        peer.clearReceived();
    };
    auto readyFor = [&](int stage) {
        return test::waitUntil([&] { return s.Stage == stage && !s.InputLocked && !s.DealPending; },
                               5000);
    };
    // Bets every stage with "B" and deals it, as the server answers.
    auto betAllStages = [&](const std::array<std::string, 3>& cards) {
        QTest::keyClick(window.get(), Qt::Key_B);
        expectSent("n:1");
        peer.send(stageCards(1, cards[0]));
        ASSERT_TRUE(readyFor(2));
        for (int stage = 2; stage <= 3; ++stage) {
            QTest::keyClick(window.get(), Qt::Key_B);
            expectSent("d:" + std::to_string(stage));
            peer.send(stageCards(stage, cards[static_cast<size_t>(stage - 1)]));
            ASSERT_TRUE(readyFor(stage + 1));
        }
        QTest::keyClick(window.get(), Qt::Key_B);
        expectSent("d:4");
    };
    auto cellsShown = [&] {
        std::vector<int> cells;
        for (const auto& box : window->canvas().boxes)
            cells.push_back(box.visible ? box.cell : -1);
        return cells;
    };

    // What a screen reader hears of the canvas.
    auto heard = [&] {
        QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(
            const_cast<forms::TableCanvas*>(&window->canvas()));
        return canvas ? canvas->text(QAccessible::Description).toStdString() : std::string();
    };
    const auto hears = [&](const std::string& words) {
        return heard().find(words) != std::string::npos;
    };
    EXPECT_TRUE(hears("Meja 77. Credit 1000. Bet 0.")) << heard();
    EXPECT_FALSE(hears("Kartu")) << heard();

    betAllStages({"1|14", "27", "40"});
    shot("round_1_deal");
    EXPECT_TRUE(hears("Credit 800. Bet 200. Tahap 4. Kartu: As Sekop, tertutup, As Hati, tertutup, "
                      "As Wajik, As Keriting."))
        << heard();
    // A flush: 5 x 200; the cards outside the hand are slots 1 and 3.
    peer.send(flush(2999, 48000, "13|20|5", "4", "08"));
    ASSERT_TRUE(test::waitUntil([&] { return s.Round == game::RoundPhase::ResultShown; }, 5000));
    EXPECT_TRUE(s.WinPending);
    EXPECT_EQ(cellsShown(), (std::vector<int>{0, 12, 13, 19, 26, 39, 4}));
    EXPECT_EQ(window->canvas().boxes[1].brightness, -70);
    EXPECT_EQ(window->canvas().boxes[3].brightness, -70);
    EXPECT_TRUE(hears("Kartu: As Sekop, King Sekop (redup), As Hati, 7 Hati (redup), As Wajik, "
                      "As Keriting, 5 Sekop. Hasil: FLUSH, menang 1000."))
        << heard();
    EXPECT_TRUE(hears("Jackpot: ROYAL FLUSH ")) << heard();
    test::settle(350); // a blink of the winning row
    EXPECT_TRUE(game->animator.blinkRunning());
    shot("round_2_result");

    QTest::keyClick(window.get(), Qt::Key_Return); // collect
    ASSERT_TRUE(test::waitUntil([&] { return s.Credit > 850; }, 5000));
    shot("round_3_payout");
    ASSERT_TRUE(
        test::waitUntil([&] { return !s.WinPending && !game->animator.pauseRunning(); }, 10000));
    EXPECT_EQ(s.Credit, 1500); // the server's 2999 money at a unit of 2, rounded to even
    EXPECT_EQ(s.Balance, 48000);
    EXPECT_TRUE(s.TableActive);
    EXPECT_EQ(s.Stage, 1);
    EXPECT_TRUE(window->canvas().logo.visible);
    EXPECT_TRUE(hears("Credit 1500. Bet 0. Jackpot:")) << heard(); // no cards, no result
    shot("round_4_ready");

    // The second round starts clean: new cards in every box, nothing dimmed, no win left.
    betAllStages({"2|15", "28", "41"});
    EXPECT_EQ(cellsShown(), (std::vector<int>{1, kBackCell, 14, kBackCell, 27, 40, -1}));
    peer.send(protocol::encode(protocol::RoundResult{.hand = "0",
                                                     .jackpot1 = "901",
                                                     .jackpot2 = "801",
                                                     .jackpot3 = "701",
                                                     .jackpot4 = "601",
                                                     .credit = "2600",
                                                     .balance = "48000",
                                                     .colokanHit = "0",
                                                     .jackpotWon = "0",
                                                     .doublePay = "0",
                                                     .spin = "0",
                                                     .hidden = "30|31|6",
                                                     .stage = "4",
                                                     .status = "09",
                                                     .bonus = "0"}));
    ASSERT_TRUE(test::waitUntil([&] { return s.Round == game::RoundPhase::ResultShown; }, 5000));
    EXPECT_EQ(cellsShown(), (std::vector<int>{1, 29, 14, 30, 27, 40, 5}));
    for (const auto& box : window->canvas().boxes)
        EXPECT_EQ(box.brightness, 0);
    EXPECT_FALSE(s.WinPending);
    ASSERT_TRUE(test::waitUntil([&] { return !game->animator.pauseRunning(); }, 5000));
    EXPECT_EQ(s.Credit, 1300);
    EXPECT_EQ(s.StatusNumber, "09");
    shot("round_5_second");
    test::settle(100);
    EXPECT_TRUE(peer.received().empty());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(TableWindow, MenusAndTheirWindows) {
    EXPECT_EQ(window->command("mnGantung")->text(), "Keluar");
    EXPECT_FALSE(window->command("mnTinggalMeja")->isVisible());
    EXPECT_EQ(window->menu("mnuPilihMeja")->title(), "&Play");
    EXPECT_EQ(window->command("mnPilihMeja")->text(), "Pilih Meja");
    EXPECT_FALSE(window->command("mnPilihMeja")->isEnabled()); // until the login allows it
    window->enablePilihMeja();
    std::string opened;
    actions.onOpenLobby = [&](const std::string& c) { opened = c; };
    window->command("mnPilihMeja")->trigger();
    EXPECT_EQ(opened, "500"); // no class chosen yet
    actions.onTableClass = [] { return std::string("25"); };
    window->command("mnPilihMeja")->trigger();
    EXPECT_EQ(opened, "25");
    EXPECT_TRUE(window->command("mnuz2x")->isChecked());
    bool friendAsked = false, chatAsked = false;
    actions.onOpenRegisterFriend = [&] { friendAsked = true; };
    actions.onOpenChat = [&] { chatAsked = true; };
    window->command("mnRegisTeman")->trigger();
    window->command("mnuHelpDesk")->trigger();
    EXPECT_TRUE(friendAsked);
    EXPECT_TRUE(chatAsked);
    EXPECT_EQ(window->command("mnRegisTeman")->text(), "Register Teman");
    EXPECT_EQ(window->command("mnuHelpDesk")->text(), "Chat Room");
    EXPECT_EQ(window->command("mnuHelpAbout")->text(), "Tentang Mirelvanta");
    EXPECT_EQ(window->command("mnRumus")->text(), "Rumus Baca Kartu");

    // The options window shows the state, and OK writes the four digits.
    QTemporaryDir dir;
    window->settingsPath = dir.filePath("setting.dat");
    forms::frmOptions* optionsWindow = window->options();
    optionsWindow->settingsPath = window->settingsPath;
    optionsWindow->reconnectPath = dir.filePath("mirelvanta.ini");
    window->command("mnPilihan")->trigger();
    EXPECT_FALSE(optionsWindow->chkReconnect->isChecked()); // off unless asked for
    EXPECT_TRUE(optionsWindow->isVisible());
    EXPECT_FALSE(window->tableEnabled());
    EXPECT_FALSE(window->menuBar()->isEnabled());
    EXPECT_TRUE(optionsWindow->isEnabled()); // the window it owns stays usable
    EXPECT_TRUE(optionsWindow->OptFast->button(2)->isEnabled());
    EXPECT_EQ(optionsWindow->windowTitle(), " Pilihan");
    optionsWindow->OptFast->button(2)->setChecked(true); // "Cepat"
    optionsWindow->Option5->button(1)->setChecked(true); // "Tutup Musik"
    optionsWindow->chkReconnect->setChecked(true);
    optionsWindow->cmdOk_Click();
    EXPECT_TRUE(options.Reconnect);
    EXPECT_TRUE(settings::loadReconnect(QString(), optionsWindow->reconnectPath));
    EXPECT_FALSE(optionsWindow->isVisible());
    EXPECT_TRUE(window->tableEnabled());
    EXPECT_TRUE(window->menuBar()->isEnabled());
    QFile f(window->settingsPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "0021");
    EXPECT_EQ(game->animator.dealInterval(), 50);
    window->command("mnPilihan")->trigger();
    EXPECT_EQ(optionsWindow->OptFast->checkedId(), 2); // "Cepat" again
    EXPECT_TRUE(optionsWindow->chkReconnect->isChecked());
    optionsWindow->chkReconnect->setChecked(false);
    optionsWindow->reject(); // "Batal" changes nothing
    EXPECT_TRUE(options.Reconnect);
    EXPECT_TRUE(settings::loadReconnect(QString(), optionsWindow->reconnectPath));

    // The announcement: empty before any, then the login's text; the table is redrawn.
    account.UserName = "budi";
    window->command("mnPengumuman")->trigger();
    forms::frmPengumuman* news = window->pengumuman();
    EXPECT_TRUE(news->isVisible());
    EXPECT_EQ(news->Text1->toPlainText(), "");
    EXPECT_EQ(account.UserName, "BUDI"); // the screen before a seat drew it in capitals
    news->accept();
    s.AnnounceText = "<b>Selamat</b> datang";
    window->showAnnouncement();
    EXPECT_EQ(news->Text1->toPlainText(), "<b>Selamat</b> datang"); // plain text, never markup
    news->accept();
    EXPECT_TRUE(window->tableEnabled());

    // The lobby is owned by the table window too: it stays usable while the table waits.
    QDialog lobbyWindow(window.get());
    window->setTableWindowEnabled(false);
    EXPECT_TRUE(lobbyWindow.isEnabled());
    EXPECT_FALSE(window->tableEnabled());
    window->setTableWindowEnabled(true);

    // The chat disables the table; a round reply enables it again, by the same switch.
    window->disableTable();
    EXPECT_FALSE(window->menuBar()->isEnabled());
    window->enableTableWindow();
    EXPECT_TRUE(window->tableEnabled());
    EXPECT_TRUE(window->menuBar()->isEnabled());
}

// While the connection is made again the table stands still under the notice, and only Esc
// and the close box act; back in, the seat is forgotten for the server to fill in again.
TEST_F(TableWindow, WaitsForTheConnectionUnderTheNotice) {
    int stops = 0;
    actions.onStopRejoining = [&] { ++stops; };

    seat(1000);
    conn->startHeartbeat();
    QTest::keyClick(window.get(), Qt::Key_B); // the round asked for, its cards not come
    ASSERT_TRUE(peer.waitForMessages(1));
    ASSERT_TRUE(game->animator.waitRunning() || game->commands.commandWatchdogRunning());
    peer.clearReceived();

    for (bool strip : {true, false}) {
        SCOPED_TRACE(strip);
        account.IsNewWindows = strip;
        window->rejoinAttempt(1);
        window->rejoinAttempt(2);
        const QString notice =
            QStringLiteral("Koneksi terputus. Menyambung ulang, percobaan ke-2... (Esc: berhenti)");
        EXPECT_EQ(window->connectionNotice(), notice);
        if (strip) {
            EXPECT_EQ(window->tickerStrip().text(), notice);
            // The marquee's next step does not take the strip over.
            window->showStripText(QStringLiteral("JACKPOT MEJA 7"));
            EXPECT_EQ(window->tickerStrip().text(), notice);
        } else {
            EXPECT_EQ(window->windowTitle(), QStringLiteral("Mirelvanta ") + notice);
            window->setCaption(QStringLiteral("Mirelvanta JACKPOT"));
            EXPECT_EQ(window->windowTitle(), QStringLiteral("Mirelvanta ") + notice);
        }
        EXPECT_EQ(window->canvas().words(), notice); // what a screen reader hears
        // Nothing of the round moves on or sends.
        EXPECT_FALSE(game->animator.waitRunning());
        EXPECT_FALSE(game->commands.commandWatchdogRunning());
        EXPECT_FALSE(window->tableEnabled());
        EXPECT_FALSE(window->menuBar()->isEnabled());
        QTest::keyClick(window.get(), Qt::Key_Plus);
        QTest::keyClick(window.get(), Qt::Key_F4);
        EXPECT_EQ(appExit.calls, 0);
        EXPECT_EQ(stops, 0);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        EXPECT_EQ(stops, 1);
        window->close();
        EXPECT_EQ(stops, 2);
        stops = 0;

        window->forgetSeat();
        window->rejoinEnded();
        EXPECT_TRUE(window->connectionNotice().isEmpty());
        EXPECT_TRUE(window->tableEnabled());
        EXPECT_TRUE(window->menuBar()->isEnabled());
        EXPECT_EQ(window->windowTitle(), "Mirelvanta");
        EXPECT_FALSE(s.AtTable);
        EXPECT_EQ(s.Credit, 0);
        EXPECT_EQ(s.Round, game::RoundPhase::Ready);
        EXPECT_TRUE(window->canvas().logo.visible);
        for (const auto& box : window->canvas().boxes)
            EXPECT_FALSE(box.visible);
        seat(1000);
    }
    test::settle(50);
    EXPECT_TRUE(peer.received().empty());
}

TEST_F(TableWindow, AsksForAttentionOnceWhileWaiting) {
    window->hide(); // the player is elsewhere
    ASSERT_FALSE(window->isActiveWindow());
    window->playerTurn();
    EXPECT_TRUE(window->alertPending());
    window->playerTurn();
    EXPECT_EQ(window->alertsAsked(), 1);       // asked once only
    QTest::keyClick(window.get(), Qt::Key_F5); // any key of the player ends the wait
    EXPECT_FALSE(window->alertPending());
}

// A screen reader has a name for every control the keyboard reaches.
TEST_F(TableWindow, EveryControlHasAName) {
    EXPECT_EQ(test::unnamedControls(window.get()), std::vector<std::string>{});
}

// Cards in words, at the ends of each range: suits by thirteen, the jokers, and no card.
TEST(CardWords, EachSuitRankAndTheEdges) {
    const std::vector<std::pair<int, const char*>> cases = {{0, ""},
                                                            {1, "As Sekop"},
                                                            {2, "2 Sekop"},
                                                            {10, "10 Sekop"},
                                                            {11, "Jack Sekop"},
                                                            {12, "Queen Sekop"},
                                                            {13, "King Sekop"},
                                                            {14, "As Hati"},
                                                            {26, "King Hati"},
                                                            {27, "As Wajik"},
                                                            {39, "King Wajik"},
                                                            {40, "As Keriting"},
                                                            {52, "King Keriting"},
                                                            {53, "Joker Hitam"},
                                                            {54, "Joker Merah"},
                                                            {55, ""},
                                                            {-1, ""}};
    for (const auto& [code, words] : cases)
        EXPECT_EQ(forms::cardWords(code).toStdString(), words) << code;
}
