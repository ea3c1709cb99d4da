#pragma once

#include "client/forms/card_image.h"
#include "client/history/specials.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <array>

namespace mv::forms {

// "History": a table's special results, owned by the lobby. Made by the first answer, kept
// while open (a later answer replaces the list), deleted when it closes.
class frmSpecial final : public QDialog, public history::SpecialsView {
    Q_OBJECT
public:
    explicit frmSpecial(history::SpecialsController& controller, QWidget* lobby);
    ~frmSpecial() override;

    QWidget* frame2 = nullptr;
    QWidget* Frame1 = nullptr;
    std::array<CardImage*, 7> Image1{};
    QListWidget* List1 = nullptr;
    QLabel* lblTable = nullptr;
    QLabel* lblPlayer = nullptr;
    QLabel* lblTime = nullptr;
    QLabel* lblType = nullptr;
    QLabel* lblBet = nullptr;
    QLabel* lblScore = nullptr;

    // history::SpecialsView
    void showOverLobby() override;
    void clearList() override;
    void addLine(const QString& line) override { List1->addItem(line); }
    int lineCount() const override { return List1->count(); }
    void selectLine(int index) override;
    void setLabels(const history::SpecialLabels& labels) override;
    void setCards(const std::array<int, 7>& codes) override;

private:
    history::SpecialsController& m_controller;
    render::SpriteSheet m_cards;
    bool m_selecting = false;
};

} // namespace mv::forms
