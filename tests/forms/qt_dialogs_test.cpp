#include "client/forms/qt_dialogs.h"
#include "tests/support/accessible_walk.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace mv;

namespace {

struct SeenBox {
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QRect geometry;
    int buttons = 0;
    std::vector<std::string> unnamed; // controls a screen reader has no name for
};

struct Dialogs : ::testing::Test {
    forms::WindowRegistry windows;
    std::unique_ptr<QWidget> table = std::make_unique<QWidget>();
    std::unique_ptr<QWidget> bank = std::make_unique<QWidget>();
    forms::QtDialogs dialogs{windows, [this] { return table.get(); }};

    void SetUp() override {
        table->setObjectName("frmPlay");
        table->setGeometry(0, 0, 1000, 700);
        bank->setObjectName("frmBank");
        bank->setGeometry(600, 300, 300, 200);
        windows.add(table.get());
        windows.add(bank.get());
    }

    // Shows a box and reports what it looked like.
    std::pair<int, SeenBox> show(const QString& text, int flags, const QString& title,
                                 QMessageBox::StandardButton press) {
        auto seen = std::make_shared<SeenBox>();
        QTimer::singleShot(0, [seen, press] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            *seen = {box->windowTitle(),        box->text(),
                     box->textFormat(),         box->icon(),
                     box->frameGeometry(),      static_cast<int>(box->standardButtons()),
                     test::unnamedControls(box)};
            box->button(press)->click();
        });
        const int answer = dialogs.MsgBoxKu(text, flags, title);
        return {answer, *seen};
    }
};

} // namespace

TEST_F(Dialogs, PlainTextDefaultTitleAndAnswers) {
    table->show();
    auto [answer, seen] = show("<b>bold?</b>", 64, QString(), QMessageBox::Ok);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(seen.title, "Mirelvanta");
    EXPECT_EQ(seen.text, "<b>bold?</b>");
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.icon, QMessageBox::Information);

    std::tie(answer, seen) = show("Yakin?", 36, "Konfirmasi", QMessageBox::No);
    EXPECT_EQ(answer, 7);
    EXPECT_EQ(seen.title, "Konfirmasi");
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons, static_cast<int>(QMessageBox::Yes | QMessageBox::No));

    std::tie(answer, seen) = show("Yakin?", 52, "Konfirmasi", QMessageBox::Yes);
    EXPECT_EQ(answer, 6);
    EXPECT_EQ(seen.icon, QMessageBox::Warning);

    std::tie(answer, seen) = show("Gagal", 16, "Error", QMessageBox::Ok);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.unnamed, std::vector<std::string>{}); // its button is named by its text
}

TEST_F(Dialogs, CentredOverTheOpenWindowElseTheTable) {
    table->show();
    bank->show();
    auto [answer, seen] = show("di atas bank", 48, QString(), QMessageBox::Ok);
    ASSERT_TRUE(seen.geometry.isValid());
    EXPECT_LE(std::abs(seen.geometry.center().x() - bank->frameGeometry().center().x()), 1);
    EXPECT_LE(std::abs(seen.geometry.center().y() - bank->frameGeometry().center().y()), 1);

    bank->hide();
    std::tie(answer, seen) = show("di atas meja", 48, QString(), QMessageBox::Ok);
    EXPECT_LE(std::abs(seen.geometry.center().x() - table->frameGeometry().center().x()), 1);
    EXPECT_LE(std::abs(seen.geometry.center().y() - table->frameGeometry().center().y()), 1);
}

namespace {

// The message boxes on the screen.
size_t openBoxes() {
    size_t n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<QMessageBox*>(w) && w->isVisible();
    return n;
}

// The box in front, the one the player answers.
QMessageBox* topBox() {
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

// Runs the test's loop. Should the test's own reader never end it, every box still open is
// closed, so the boxes' loops unwind and the test fails instead of hanging.
void runGuarded(QEventLoop& loop, int ms) {
    bool timedOut = false;
    QTimer closer;
    closer.setInterval(1);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QMessageBox* box = topBox())
            box->reject();
        else
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, [&] {
        timedOut = true;
        closer.start();
    });
    loop.exec();
    EXPECT_FALSE(timedOut) << "the boxes did not come and go as expected";
}

// The texts of the boxes in the order they came up.
struct ShownTexts : QObject {
    std::vector<QString> texts;
    ShownTexts() { qApp->installEventFilter(this); }
    ~ShownTexts() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched))
                texts.push_back(box->text());
        }
        return false;
    }
};

} // namespace

// A server that keeps sending notices while boxes are open: at most three are open inside one
// another, the rest wait their turn in the order they came, the waiting line is bounded, and
// every caller goes on.
TEST_F(Dialogs, NoticesBeyondThreeOpenWaitTheirTurnInOrder) {
    table->show();
    constexpr int kNotices = 10000;
    int returned = 0;
    for (int i = 0; i < kNotices; ++i) {
        QTimer::singleShot(0, [this, i, &returned] {
            EXPECT_EQ(dialogs.MsgBoxKu(QString::number(i), 64, "Info"), 1);
            ++returned;
        });
    }
    ShownTexts cameUp;
    size_t mostOpen = 0;
    int queuedAtMost = 0;
    QEventLoop loop;
    QTimer reader; // the player reads the top box and closes it
    reader.setInterval(1);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        const size_t open = openBoxes();
        mostOpen = std::max(mostOpen, open);
        queuedAtMost = std::max(queuedAtMost, static_cast<int>(dialogs.waitingBoxes()));
        if (returned < kNotices - 3 && open < 3)
            return; // the flood is still coming in
        if (open == 0) {
            loop.quit();
            return;
        }
        if (QMessageBox* box = topBox())
            box->button(QMessageBox::Ok)->click();
    });
    reader.start();
    runGuarded(loop, 60000);
    reader.stop();

    EXPECT_EQ(returned, kNotices);
    EXPECT_EQ(mostOpen, 3u);
    EXPECT_EQ(queuedAtMost, static_cast<int>(forms::QtDialogs::kMaxWaitingBoxes));
    std::vector<QString> expected;
    for (int i = 0; i < 3 + static_cast<int>(forms::QtDialogs::kMaxWaitingBoxes); ++i)
        expected.push_back(QString::number(i));
    EXPECT_EQ(cameUp.texts, expected);
    EXPECT_EQ(dialogs.openBoxes(), 0);
    EXPECT_EQ(dialogs.waitingBoxes(), 0u);
}

// A question needs its answer, so it is shown even with three boxes open; a long text is cut.
TEST_F(Dialogs, QuestionsAreAlwaysShownAndLongTextsCut) {
    table->show();
    std::vector<int> answers;
    QString shownText;
    for (int i = 0; i < 3; ++i)
        QTimer::singleShot(0, [this] { dialogs.MsgBoxKu("notice", 64); });
    QTimer::singleShot(0, [&] {
        answers.push_back(dialogs.MsgBoxKu("Yakin?", 36, "Konfirmasi"));
        answers.push_back(dialogs.MsgBoxKu(QString(5000, QLatin1Char('x')), 64));
    });
    QEventLoop loop;
    QTimer reader;
    reader.setInterval(5);
    int step = 0;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        const size_t open = openBoxes();
        QMessageBox* top = topBox();
        if (step == 0 && open == 4) {
            EXPECT_EQ(top->text(), "Yakin?");
            top->button(QMessageBox::Yes)->click();
            step = 1;
        } else if (step == 1 && open == 3 && answers.size() == 2) {
            // The long notice came while three were open: it waits.
            EXPECT_EQ(dialogs.waitingBoxes(), 1u);
            top->button(QMessageBox::Ok)->click();
            step = 2;
        } else if (step == 2 && open == 3 && top && top->text().size() > 100) {
            shownText = top->text();
            step = 3;
        } else if (step == 3) {
            if (open == 0)
                loop.quit();
            else if (top)
                top->button(QMessageBox::Ok)->click();
        }
    });
    reader.start();
    runGuarded(loop, 20000);
    EXPECT_EQ(answers, (std::vector<int>{6, 1}));
    EXPECT_EQ(shownText, QString(1000, QLatin1Char('x')) + "...");
    EXPECT_EQ(openBoxes(), 0u);
}
