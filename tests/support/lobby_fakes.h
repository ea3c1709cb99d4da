/*
 * Lets lobby logic run without real windows: the setters keep their latest argument in public
 * fields, and counters tally calls such as a grid clear or a game start. The getters answer from
 * those same fields, so the logic reads back what it set earlier, and a test can preset a field
 * before a call or inspect it afterwards.
 */
#pragma once

#include "client/lobby/lobby.h"

#include <QColor>
#include <QString>
#include <vector>

namespace mv::test {

// The lobby window: records what the controller shows.
struct FakeLobbyView final : lobby::LobbyView {
    bool open = false, frame = true, tabs = true, select = true;
    QString statusText;
    int tab = -1, selected = 0, grid = 0, gridClears = 0;
    QColor tint;
    std::vector<lobby::TableEntry> rows;
    void showLobby() override { open = true; }
    void closeLobby() override { open = false; }
    bool lobbyOpen() const override { return open; }
    void setStatus(const QString& t) override { statusText = t; }
    QString status() const override { return statusText; }
    void setFrameEnabled(bool e) override { frame = e; }
    void setTabsEnabled(bool e) override { tabs = e; }
    void selectTab(int i) override { tab = i; }
    void setTint(const QColor& c) override { tint = c; }
    void clearGrid() override {
        rows.clear();
        ++gridClears;
    }
    int rowCount() const override { return static_cast<int>(rows.size()); }
    void setRow(int row, const lobby::TableEntry& e) override {
        // Rows count from 1, so row must be at least 1. On an empty grid setRow(3, e) grows the
        // list to three, writes index 2 and leaves rows 1 and 2 default-built.
        if (static_cast<int>(rows.size()) < row)
            rows.resize(static_cast<size_t>(row));
        rows[static_cast<size_t>(row - 1)] = e;
    }
    // A row past the end keeps the old selection: with two rows, selectRow(3) changes nothing,
    // while selectRow(0) goes back to the starting value.
    void selectRow(int row) override { selected = row <= rowCount() ? row : selected; }
    int selectedRow() const override { return selected; }
    void focusGrid() override {}
    void setSelectEnabled(bool e) override { select = e; }
    bool selectEnabled() const override { return select; }
};

// The table window as the lobby sees it.
struct FakeLobbyHost final : lobby::LobbyHost {
    bool tableEnabled = true, pilihMeja = true;
    int games = 0, cursors = 0;
    void setTableWindowEnabled(bool e) override { tableEnabled = e; }
    void setPilihMejaEnabled(bool e) override { pilihMeja = e; }
    void setTableCursor() override { ++cursors; }
    void startGame() override { ++games; }
};

} // namespace mv::test
