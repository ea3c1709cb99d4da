/*
 * Widget-free versions of the history window, the special-result window and the lobby side the
 * latter asks about. Rows, lines, labels and cards handed over by the logic stay in public fields,
 * and the counts and cells the logic reads back come from those same fields. The host's answers
 * are plain fields that a test sets beforehand.
 */
#pragma once

#include "client/history/history.h"
#include "client/history/specials.h"

#include <vector>

namespace mv::test {

// The history window without widgets.
struct FakeHistoryView final : history::HistoryView {
    bool frame = false, wait = true;
    QString waitText;
    std::vector<std::array<QString, 8>> rows;
    int selected = 0;
    // Seven zeros until setCards is called.
    std::array<int, 7> cards{};
    void showWindow() override {}
    void setFrameEnabled(bool e) override { frame = e; }
    void setWaitVisible(bool v) override { wait = v; }
    void setWaitText(const QString& t) override { waitText = t; }
    int rowCount() const override { return static_cast<int>(rows.size()); }
    void addRow(const std::array<QString, 8>& cells) override { rows.push_back(cells); }
    QString cell(int row, int column) const override {
        // Rows and columns count from 1, so cell(1, 8) reads rows[0][7]. Row 0, column 0 or
        // anything past the end gives an empty string instead of indexing outside the vector.
        if (row < 1 || row > rowCount() || column < 1 || column > 8)
            return {};
        return rows[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
    }
    void selectRow(int row) override { selected = row; }
    void setCards(const std::array<int, 7>& c) override { cards = c; }
};

// The special-result window without widgets.
struct FakeSpecialsView final : history::SpecialsView {
    std::vector<QString> lines;
    // Index -1 means no line was selected yet; clearList leaves the last selection as it was.
    int selected = -1;
    int shown = 0;
    history::SpecialLabels labels;
    std::array<int, 7> cards{};
    void showOverLobby() override { ++shown; }
    void clearList() override { lines.clear(); }
    void addLine(const QString& line) override { lines.push_back(line); }
    int lineCount() const override { return static_cast<int>(lines.size()); }
    void selectLine(int index) override { selected = index; }
    void setLabels(const history::SpecialLabels& l) override { labels = l; }
    void setCards(const std::array<int, 7>& c) override { cards = c; }
};

struct FakeSpecialsHost final : history::SpecialsHost {
    bool shown = true, enabled = true;
    // The table number the logic finds selected unless the test changes it.
    QString table = QStringLiteral("12");
    bool lobbyShown() const override { return shown; }
    void setLobbyEnabled(bool e) override { enabled = e; }
    QString selectedTableNumber() const override { return table; }
};

} // namespace mv::test
