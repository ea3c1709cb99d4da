// The Bantuan menu's help windows over the table window: where they stand at each zoom level,
// what they show, and what opening and closing them does to the table.
#include "client/forms/frm_about.h"
#include "client/forms/frm_keyboard.h"
#include "client/forms/frm_play.h"
#include "client/forms/frm_rumus.h"
#include "tests/support/accessible_walk.h"
#include "tests/support/table_window_rig.h"

#include <QAbstractButton>
#include <QMenuBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace mv;

namespace {

struct HelpWindows : test::TableWindowRig {
    void shot(QWidget* w, const QString& name) {
        if (qEnvironmentVariableIsSet("MV_SHOT_DIR"))
            w->grab().save(qEnvironmentVariable("MV_SHOT_DIR") + "/" + name + ".png");
    }
};

// Rows of ink in a picture of text: the top and bottom of each line of letters. Ink closer
// than the given gap (an underscore under its line) belongs to the band above.
std::vector<std::pair<int, int>> inkBands(const QImage& image, int gap) {
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
        if (!ink)
            continue;
        if (!bands.empty() && y - bands.back().second <= gap)
            bands.back().second = y;
        else
            bands.emplace_back(y, y);
    }
    return bands;
}

struct Counts {
    int red = 0;
    int black = 0;
};
Counts inkIn(const QImage& image, const QRect& r) {
    Counts c;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (p.red() > 150 && p.green() < 80 && p.blue() < 80)
                ++c.red;
            else if (p.red() < 80 && p.green() < 80 && p.blue() < 80)
                ++c.black;
        }
    }
    return c;
}

} // namespace

// Each window, opened from its menu item, closed and opened again at every zoom level: beside
// the table (flush against its right edge) at level 2 for the keyboard and the charts,
// centred over it otherwise; the about window always centred, with the table disabled.
TEST_F(HelpWindows, PlacedByTheTableAtEveryLevel) {
    struct Case {
        const char* command;
        const char* caption;
        std::function<QDialog*()> window;
        bool besideAtLevel2;
        bool disablesTable;
    };
    const Case cases[] = {
        {.command = "mnuHelpKeyb",
         .caption = "Keterangan Keyboard",
         .window = [&] { return window->keyBoard(); },
         .besideAtLevel2 = true,
         .disablesTable = false},
        {.command = "mnRumus",
         .caption = "Rumus Baca Kartu",
         .window = [&] { return window->rumus(); },
         .besideAtLevel2 = true,
         .disablesTable = false},
        {.command = "mnuHelpAbout",
         .caption = "Tentang Mirelvanta",
         .window = [&] { return window->about(); },
         .besideAtLevel2 = false,
         .disablesTable = true},
    };
    // The ways a window is closed, taken in turn: Esc, the close box.
    const std::function<void(QDialog*)> closings[] = {
        [](QDialog* w) { QTest::keyClick(w, Qt::Key_Escape); },
        [](QDialog* w) { w->close(); },
    };
    for (int level : {2, 3, 4, 2}) {
        window->ApplyZoom(level);
        ASSERT_EQ(window->zoomLevel(), level);
        for (const Case& c : cases) {
            for (const auto& close : closings) {
                SCOPED_TRACE(testing::Message() << "level " << level << ", " << c.caption);
                window->command(c.command)->trigger();
                QDialog* w = c.window();
                ASSERT_TRUE(w->isVisible());
                EXPECT_EQ(w->windowTitle(), c.caption);
                EXPECT_EQ(w->parentWidget(), window.get());
                EXPECT_FALSE(w->isModal());
                EXPECT_EQ(w->minimumSize(), w->maximumSize());
                EXPECT_FALSE(w->windowFlags() &
                             (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
                EXPECT_EQ(window->tableEnabled(), !c.disablesTable);
                EXPECT_EQ(window->menuBar()->isEnabled(), !c.disablesTable);

                const QRect table = window->frameGeometry();
                const QRect frame = w->frameGeometry();
                if (c.besideAtLevel2 && level == 2) {
                    EXPECT_EQ(frame.left(), table.right() + 1);
                    EXPECT_EQ(frame.top(), table.top());
                } else {
                    EXPECT_LE(std::abs(frame.center().x() - table.center().x()), 1);
                    EXPECT_LE(std::abs(frame.center().y() - table.center().y()), 1);
                }
                close(w);
                EXPECT_FALSE(w->isVisible());
                EXPECT_TRUE(window->tableEnabled());
                EXPECT_TRUE(window->menuBar()->isEnabled());
            }
        }
    }
}

// Twelve lines in each column with an empty line between two, joined by "\r\n" pairs, and on
// screen each action level with its keys.
TEST_F(HelpWindows, KeyboardColumnsStandLineBesideLine) {
    window->command("mnuHelpKeyb")->trigger();
    forms::frmKeyBoard* w = window->keyBoard();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->Label1->text(),
              "Bet 50\r\n\r\nBet receh\r\n\r\nBuang kartu\r\n\r\nTransfer\r\n\r\n"
              "Coin in\r\n\r\nCoin out\r\n\r\nColokan\r\n\r\nDouble bet\r\n\r\n"
              "Bet besar\r\n\r\nBet kecil\r\n\r\nGanti kartu\r\n\r\nGantung");
    EXPECT_EQ(w->Label2->text(), ":    [Insert], [0], [N], [Klik Kiri]\r\n\r\n"
                                 ":    [1] , [B], [Klik Kiri]\r\n\r\n"
                                 ":    [.], [Spasi], [Klik Kanan]\r\n\r\n"
                                 ":    [Enter], [Spasi], [M], [Klik Kiri]\r\n\r\n"
                                 ":    [+], [=], [Klik Kiri Credit]\r\n\r\n"
                                 ":    [-], [_], [Klik Kanan Credit]\r\n\r\n"
                                 ":    [Panah Naik], [Panah Turun], [Klik Colokan]\r\n\r\n"
                                 ":    [C]\r\n\r\n"
                                 ":    [V]\r\n\r\n"
                                 ":    [X]\r\n\r\n"
                                 ":    [F5]\r\n\r\n"
                                 ":    [F4]");
    EXPECT_EQ(w->Label1->font(), w->Label2->font());
    EXPECT_EQ(w->Label1->font().pixelSize(), 13);
    EXPECT_EQ(w->Label1->font().families().front(), "Tahoma");
    EXPECT_LT(w->Label1->geometry().right(), w->Label2->geometry().left()); // side by side
    EXPECT_EQ(w->Label1->y(), w->Label2->y());
    shot(w, "help_keyboard");

    // Nothing clipped: the window holds both columns whole.
    EXPECT_TRUE(w->rect().contains(w->Label2->geometry()));
    EXPECT_GE(w->Label2->width(), w->Label2->sizeHint().width());
    EXPECT_GE(w->Label1->height(), w->Label1->sizeHint().height());

    const int line = w->Label1->fontMetrics().lineSpacing();
    const auto actionLines = inkBands(w->Label1->grab().toImage(), line / 2);
    const auto keys = inkBands(w->Label2->grab().toImage(), line / 2);
    ASSERT_EQ(actionLines.size(), 12u);
    ASSERT_EQ(keys.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // Line n of one column overlaps line n of the other.
        EXPECT_LE(actionLines[i].first, keys[i].second);
        EXPECT_LE(keys[i].first, actionLines[i].second);
        if (i > 0) { // an empty line between two lines
            EXPECT_GT(actionLines[i].first - actionLines[i - 1].second, line);
        }
    }
}

// The charts switch with the window's height, and every opening starts at "Satu Step".
TEST_F(HelpWindows, ChartsSwitchTheWindowHeightAndReopenAtSatuStep) {
    window->command("mnRumus")->trigger();
    forms::frmRumus* w = window->rumus();
    ASSERT_TRUE(w->isVisible());
    QAbstractButton* satu = w->Option1->button(0);
    QAbstractButton* dua = w->Option1->button(1);
    EXPECT_EQ(satu->text(), "Satu Step");
    EXPECT_EQ(dua->text(), "Dua Step");

    struct Step {
        QAbstractButton* click;
        bool satuStep;
    };
    const Step steps[] = {
        {.click = nullptr, .satuStep = true}, {.click = dua, .satuStep = false},
        {.click = satu, .satuStep = true},    {.click = dua, .satuStep = false},
        {.click = dua, .satuStep = false},
    };
    for (const Step& step : steps) {
        if (step.click)
            QTest::mouseClick(step.click, Qt::LeftButton);
        SCOPED_TRACE(step.satuStep ? "Satu Step" : "Dua Step");
        EXPECT_EQ(satu->isChecked(), step.satuStep);
        EXPECT_EQ(w->Image1->isVisible(), step.satuStep);
        EXPECT_EQ(w->Image2->isVisible(), !step.satuStep);
        // 9390 and 6210 twips, at 15 twips to a pixel.
        EXPECT_EQ(w->height(), step.satuStep ? 626 : 414);
        EXPECT_EQ(w->minimumSize(), w->maximumSize());
        const QLabel* chart = step.satuStep ? w->Image1 : w->Image2;
        EXPECT_TRUE(w->rect().contains(chart->geometry()));
        EXPECT_GT(chart->y(), dua->geometry().bottom());
        shot(w, step.satuStep ? "help_rumus_satu" : "help_rumus_dua");
    }
    const int width = w->width();
    w->close();
    window->command("mnRumus")->trigger();
    EXPECT_TRUE(satu->isChecked());
    EXPECT_TRUE(w->Image1->isVisible());
    EXPECT_FALSE(w->Image2->isVisible());
    EXPECT_EQ(w->height(), 626);
    EXPECT_EQ(w->width(), width);
}

// The charts' pictures: both scales, a header row and one row per line of the chart; hearts,
// diamonds and the red joker in red, the rest in black.
TEST_F(HelpWindows, ChartPictures) {
    struct Picture {
        const char* name;
        QSize size;
    };
    for (const Picture& p : {Picture{"rumus_satu", {301, 568}}, Picture{"rumus_dua", {301, 358}},
                             Picture{"about", {400, 240}}}) {
        SCOPED_TRACE(p.name);
        const QImage one(QStringLiteral(":/help/%1.png").arg(QLatin1String(p.name)));
        const QImage two(QStringLiteral(":/help/%1@2x.png").arg(QLatin1String(p.name)));
        EXPECT_EQ(one.size(), p.size);
        EXPECT_EQ(two.size(), p.size * 2);
    }

    const QImage satu(QStringLiteral(":/help/rumus_satu.png"));
    const QImage dua(QStringLiteral(":/help/rumus_dua.png"));
    // The header row is light blue under its words.
    const QColor header = satu.pixelColor(4, 4);
    EXPECT_GT(header.blue(), 230);
    EXPECT_GT(header.blue(), header.red() + 40);
    EXPECT_EQ(dua.pixelColor(4, 4), header);

    // Cells by row (1 the first under the header) and column; 21 pixels a row, the first
    // column 140 pixels wide.
    enum class Ink { Red, Black, Both };
    struct Cell {
        const QImage* chart;
        int row;
        int column;
        Ink ink;
        const char* text;
    };
    const Cell cells[] = {
        {&satu, 1, 0, Ink::Red, "Jok Merah"},   {&satu, 1, 1, Ink::Black, "A♠ / Jok Hitam"},
        {&satu, 2, 0, Ink::Black, "Jok Hitam"}, {&satu, 2, 1, Ink::Red, "A♥"},
        {&satu, 3, 0, Ink::Both, "A♠ / A♥"},    {&satu, 9, 1, Ink::Red, "A♦ / Jok Merah"},
        {&satu, 15, 1, Ink::Black, "2/3♠"},     {&satu, 26, 0, Ink::Both, "K♣ / K♦"},
        {&satu, 26, 1, Ink::Black, "10/J♣"},    {&dua, 1, 0, Ink::Black, "Joker"},
        {&dua, 1, 1, Ink::Red, "A/2/3♥"},       {&dua, 5, 1, Ink::Red, "Jok Merah /1/2/3♦"},
        {&dua, 9, 1, Ink::Both, "Q/K ♦/♣"},     {&dua, 10, 1, Ink::Black, "Jok Hitam/1/2/3♠"},
        {&dua, 16, 1, Ink::Black, "4/5/6/7♣"},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.text);
        const QRect r = QRect(c.column == 0 ? 0 : 140, c.row * 21, c.column == 0 ? 140 : 160, 21)
                            .adjusted(2, 2, -2, -2);
        const Counts n = inkIn(*c.chart, r);
        EXPECT_EQ(n.red > 20, c.ink != Ink::Black) << n.red;
        EXPECT_EQ(n.black > 20, c.ink != Ink::Red) << n.black;
    }
}

// The about window: the version on its grey plate, the table disabled until OK, the close
// box or Esc, and each opening centred again.
TEST_F(HelpWindows, AboutShowsTheVersionAndHoldsTheTable) {
    const std::function<void(forms::frmAbout*)> closings[] = {
        [](forms::frmAbout* w) { QTest::mouseClick(w->cmdOk, Qt::LeftButton); },
        [](forms::frmAbout* w) { QTest::keyClick(w, Qt::Key_Return); }, // the default button
        [](forms::frmAbout* w) { w->close(); },
        [](forms::frmAbout* w) { QTest::keyClick(w, Qt::Key_Escape); },
    };
    for (const auto& close : closings) {
        window->command("mnuHelpAbout")->trigger();
        forms::frmAbout* w = window->about();
        ASSERT_TRUE(w->isVisible());
        EXPECT_FALSE(window->tableEnabled());
        EXPECT_FALSE(window->menuBar()->isEnabled());
        EXPECT_EQ(w->lblVers->text(), "v1.7.8");
        EXPECT_TRUE(w->cmdOk->isDefault());
        EXPECT_TRUE(w->lblVers->font().italic());
        EXPECT_EQ(w->lblVers->font().families().front(), "Consolas");
        EXPECT_EQ(w->lblVers->font().pixelSize(), 12);
        EXPECT_TRUE(w->rect().contains(w->lblVers->geometry()));
        EXPECT_TRUE(w->rect().contains(w->cmdOk->geometry()));

        const QImage vers = w->lblVers->grab().toImage();
        EXPECT_EQ(vers.pixelColor(1, 1), QColor(240, 240, 240));
        bool darkRed = false;
        for (int y = 0; y < vers.height(); ++y) {
            for (int x = 0; x < vers.width(); ++x) {
                const QColor p = vers.pixelColor(x, y);
                darkRed =
                    darkRed || (p.red() > 100 && p.red() < 170 && p.green() < 40 && p.blue() < 40);
            }
        }
        EXPECT_TRUE(darkRed);
        shot(w, "help_about");

        close(w);
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(window->tableEnabled());
        EXPECT_TRUE(window->menuBar()->isEnabled());
    }
}

// A screen reader has a name for every control the keyboard reaches in each of the table's
// own windows.
TEST_F(HelpWindows, EveryControlHasAName) {
    struct Case {
        const char* command;
        std::function<QWidget*()> window;
    };
    const Case cases[] = {
        {"mnPilihan", [&] { return static_cast<QWidget*>(window->options()); }},
        {"mnPengumuman", [&] { return static_cast<QWidget*>(window->pengumuman()); }},
        {"mnuHelpKeyb", [&] { return static_cast<QWidget*>(window->keyBoard()); }},
        {"mnRumus", [&] { return static_cast<QWidget*>(window->rumus()); }},
        {"mnuHelpAbout", [&] { return static_cast<QWidget*>(window->about()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        QAction* item = window->command(c.command);
        ASSERT_TRUE(item);
        item->trigger();
        QWidget* w = c.window();
        ASSERT_TRUE(w && w->isVisible());
        EXPECT_EQ(test::unnamedControls(w), std::vector<std::string>{});
        w->close();
    }
}
