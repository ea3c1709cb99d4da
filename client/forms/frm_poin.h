#pragma once

#include "client/bank/bonus.h"

#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace mv::forms {

// "Transfer Infiniti Credit": the bonus balance, moved whole into the game credit. Each
// opening makes a new window, deleted when it closes.
class frmPoin final : public QDialog, public bank::BonusView {
    Q_OBJECT
public:
    explicit frmPoin(bank::BonusController& controller, QWidget* owner = nullptr);
    ~frmPoin() override;

    QLabel* lblBonusCredit = nullptr;
    QLabel* lblWait = nullptr;
    QPushButton* cmdTransfer = nullptr;
    QPushButton* cmdPetunjuk = nullptr;

    // The caption without its group separators.
    static QString buangKoma(const QString& s) { return bank::buangKoma(s); }

    // bank::BonusView
    void showOverTable() override;
    void closeWindow() override { close(); }
    void setWaitVisible(bool visible) override { lblWait->setVisible(visible); }
    void setButtonsEnabled(bool enabled) override;
    void setBonusCaption(const QString& text) override { lblBonusCredit->setText(text); }
    QString bonusCaption() const override { return lblBonusCredit->text(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bank::BonusController& m_controller;
    QPixmap m_background;
};

} // namespace mv::forms
