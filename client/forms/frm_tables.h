/*
 * Declares a window that answers to two interfaces at once. The lobby logic drives its tabs, grid,
 * status text and buttons through LobbyView, while the specials code asks after it and switches it
 * on and off through SpecialsHost. The short overrides pass straight to the widgets and keep no
 * copy of their state, so what they report is what the widgets hold at that moment.
 */
#pragma once

#include "client/history/specials.h"
#include "client/lobby/lobby.h"

#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableWidget>
#include <QWidget>

namespace mv::forms {

// Draws the specials column: the keys of the three top hands in red, the rest in black.
class SpecialsDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// The lobby, "Pilih meja": one tab per table class and the grid of its tables.
class frmTables final : public QWidget, public lobby::LobbyView, public history::SpecialsHost {
    Q_OBJECT
public:
    explicit frmTables(lobby::LobbyController& lobby, QWidget* owner = nullptr);

    // These start null and the inline overrides below use them unchecked, so they must be set
    // before anything calls through either interface.
    QTabBar* SSTab1 = nullptr;
    QWidget* Frame1 = nullptr;
    QTableWidget* gridTable = nullptr;
    QLabel* statusbar1 = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdCancel = nullptr;

    // lobby::LobbyView
    void showLobby() override;
    void closeLobby() override;
    // A hidden window counts as closed; lobbyShown() below answers by the same test.
    bool lobbyOpen() const override { return isVisible(); }
    void setStatus(const QString& text) override { statusbar1->setText(text); }
    QString status() const override { return statusbar1->text(); }
    // Qt disables the children of a disabled widget with it, so this switches everything placed
    // inside Frame1.
    void setFrameEnabled(bool enabled) override { Frame1->setEnabled(enabled); }
    void setTabsEnabled(bool enabled) override { SSTab1->setEnabled(enabled); }
    void selectTab(int index) override;
    void setTint(const QColor& tint) override;
    void clearGrid() override;
    int rowCount() const override { return gridTable->rowCount(); }
    void setRow(int row, const lobby::TableEntry& entry) override;
    void selectRow(int row) override;
    int selectedRow() const override;
    void focusGrid() override { gridTable->setFocus(); }
    void setSelectEnabled(bool enabled) override { cmdSelect->setEnabled(enabled); }
    // isEnabled() is also false while a parent widget is disabled, so this can be false even after
    // setSelectEnabled(true).
    bool selectEnabled() const override { return cmdSelect->isEnabled(); }

    // history::SpecialsHost
    bool lobbyShown() const override { return isVisible(); }
    void setLobbyEnabled(bool enabled) override;
    QString selectedTableNumber() const override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Held by reference, so the controller must outlive this window.
    lobby::LobbyController& m_lobby;
    bool m_closingByLogic = false;
    bool m_lobbyEnabled = true; // false while the special-result window is open
};

} // namespace mv::forms
