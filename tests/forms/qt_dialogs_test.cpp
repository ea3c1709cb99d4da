#include "client/forms/qt_dialogs.h"

#include <QApplication>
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
            *seen = {box->windowTitle(),   box->text(),
                     box->textFormat(),    box->icon(),
                     box->frameGeometry(), static_cast<int>(box->standardButtons())};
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
