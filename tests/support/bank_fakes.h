#pragma once

#include "client/bank/bank.h"
#include "client/bank/bonus.h"

#include <map>
#include <utility>

namespace mv::test {

// A bank window without widgets: what the bank logic set, kept for the test to read.
struct FakeBankView final : bank::BankView {
    explicit FakeBankView(bank::BankKind k) : viewKind(k) {}
    bank::BankKind viewKind;
    // The window starts hidden, yet usable: frame and transfer button enabled, no wait notice.
    bool visible = false, frame = true, wait = false, button = true;
    QString saldoText, account;
    std::map<bank::BankBox, QString> boxes;
    std::map<std::pair<int, int>, QString> cells;
    int rows = 0;
    int closes = 0;

    bank::BankKind kind() const override { return viewKind; }
    void showOverTable() override { visible = true; }
    void closeWindow() override {
        // Visibility alone can't show a second close or a close of a hidden window, so closings
        // are counted too.
        visible = false;
        ++closes;
    }
    bool windowVisible() const override { return visible; }
    void setFrameEnabled(bool e) override { frame = e; }
    void setWaitVisible(bool v) override { wait = v; }
    void setTransferEnabled(bool e) override { button = e; }
    bool transferEnabled() const override { return button; }
    void setSaldo(const QString& t) override { saldoText = t; }
    QString saldo() const override { return saldoText; }
    void setAccount(const QString& t) override { account = t; }
    QString text(bank::BankBox b) const override {
        // A box never written reads as an empty string, and the lookup adds no entry to boxes.
        const auto it = boxes.find(b);
        return it == boxes.end() ? QString() : it->second;
    }
    void setText(bank::BankBox b, const QString& t) override { boxes[b] = t; }
    void focusBox(bank::BankBox) override {}
    void focusWindow() override {}
    void setCell(int row, int column, const QString& t, const QColor&) override {
        cells[{row, column}] = t;
        // The highest row number written, not a count: a single cell set in row 3 gives 3.
        rows = std::max(rows, row);
    }
};

struct FakeBonusView final : bank::BonusView {
    // The reverse of the bank window's start: waiting, with the buttons disabled until the logic
    // enables them.
    bool visible = false, wait = true, buttons = false;
    QString caption = QStringLiteral("0");
    void showOverTable() override { visible = true; }
    void closeWindow() override { visible = false; }
    void setWaitVisible(bool v) override { wait = v; }
    void setButtonsEnabled(bool e) override { buttons = e; }
    void setBonusCaption(const QString& t) override { caption = t; }
    QString bonusCaption() const override { return caption; }
};

struct FakeBankHost final : bank::BankHost {
    bool tableEnabled = true;
    int redraws = 0;
    void setTableWindowEnabled(bool e) override { tableEnabled = e; }
    void redrawTable() override { ++redraws; }
};

} // namespace mv::test
