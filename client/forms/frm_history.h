#pragma once

#include "client/forms/card_image.h"
#include "client/history/history.h"

#include <QDialog>
#include <QLabel>
#include <QTableWidget>
#include <array>

namespace mv::forms {

// "Histori Game": the player's past rounds over the cards and result of the chosen one. Each
// opening makes a new window, deleted when it closes.
class frmHistory final : public QDialog, public history::HistoryView {
    Q_OBJECT
public:
    explicit frmHistory(history::HistoryController& controller, QWidget* owner = nullptr);
    ~frmHistory() override;

    QWidget* Frame2 = nullptr;
    QWidget* Frame1 = nullptr;
    std::array<CardImage*, 7> Image1{};
    QLabel* lblWait = nullptr;
    QTableWidget* gridHistory = nullptr;

    // history::HistoryView
    void showWindow() override;
    void setFrameEnabled(bool enabled) override;
    void setWaitVisible(bool visible) override { lblWait->setVisible(visible); }
    void setWaitText(const QString& text) override { lblWait->setText(text); }
    int rowCount() const override { return gridHistory->rowCount(); }
    void addRow(const std::array<QString, 8>& cells) override;
    QString cell(int row, int column) const override;
    void selectRow(int row) override;
    void setCards(const std::array<int, 7>& codes) override;

private:
    history::HistoryController& m_controller;
    render::SpriteSheet m_cards;
    bool m_selecting = false;
};

} // namespace mv::forms
