#pragma once

#include "client/bank/bank.h"
#include "client/forms/guarded_line_edit.h"
#include "client/platform/key_injector.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace mv::forms {

// "Tarik (Cancel) Deposit Anda": the balance, the bank account, the password and the amount
// to withdraw, over the bank history. The transfer window below adds the sender's phone and
// the receiver. Each opening makes a new window, deleted when it closes.
class frmBank : public QDialog, public bank::BankView {
    Q_OBJECT
public:
    frmBank(bank::BankController& controller, platform::KeyInjector& injector,
            QWidget* owner = nullptr)
        : frmBank(bank::BankKind::Withdrawal, controller, injector, owner) {}
    ~frmBank() override;

    QWidget* Frame1 = nullptr;
    QLineEdit* txtSaldo = nullptr;
    QLineEdit* txtAccount = nullptr;
    GuardedLineEdit* txtPassword = nullptr;
    GuardedLineEdit* txtHP = nullptr;   // the transfer window only
    GuardedLineEdit* txtNick = nullptr; // the transfer window only
    GuardedLineEdit* txtNilai = nullptr;
    QTableWidget* gridBank = nullptr;
    QLabel* lblWait = nullptr;
    QPushButton* cmdOK = nullptr;

    // bank::BankView
    bank::BankKind kind() const override { return m_kind; }
    void showOverTable() override;
    void closeWindow() override { close(); }
    bool windowVisible() const override { return isVisible(); }
    void setFrameEnabled(bool enabled) override { Frame1->setEnabled(enabled); }
    void setWaitVisible(bool visible) override { lblWait->setVisible(visible); }
    void setTransferEnabled(bool enabled) override { cmdOK->setEnabled(enabled); }
    bool transferEnabled() const override { return cmdOK->isEnabled(); }
    void setSaldo(const QString& text) override { txtSaldo->setText(text); }
    QString saldo() const override { return txtSaldo->text(); }
    void setAccount(const QString& text) override { txtAccount->setText(text); }
    QString text(bank::BankBox box) const override;
    void setText(bank::BankBox box, const QString& text) override;
    void focusBox(bank::BankBox box) override;
    void focusWindow() override;
    void setCell(int row, int column, const QString& text, const QColor& colour) override;

protected:
    frmBank(bank::BankKind kind, bank::BankController& controller, platform::KeyInjector& injector,
            QWidget* owner);

private:
    GuardedLineEdit* box(bank::BankBox which) const;

    bank::BankKind m_kind;
    bank::BankController& m_controller;
};

// "Transfer Deposit Antar Pemain".
class frmBankTeman final : public frmBank {
    Q_OBJECT
public:
    frmBankTeman(bank::BankController& controller, platform::KeyInjector& injector,
                 QWidget* owner = nullptr)
        : frmBank(bank::BankKind::Transfer, controller, injector, owner) {}
};

} // namespace mv::forms
