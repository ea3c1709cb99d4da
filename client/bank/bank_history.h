#pragma once

#include <QColor>
#include <QString>
#include <string_view>
#include <vector>

namespace mv::bank {

// The label and text colour of a kind of history entry (its code compared in upper case); an
// unknown code has an empty label. An invalid colour is the grid's own.
struct KindLabel {
    QString label;
    QColor colour;
};
KindLabel kindLabel(std::string_view code);

// "2026-12-13 21:05:00" -> "13-12 21:05"; a text that is no date comes back unchanged.
QString historyDate(const QString& text);

// A cell of the history grid written by the history reply; rows from 1, columns 1 to 4
// (date, kind, other party, amount).
struct HistoryCell {
    int row = 0;
    int column = 0;
    QString text;
    QColor colour;
    bool operator==(const HistoryCell&) const = default;
};

// The most rows a history fills; what follows is dropped, so a hostile reply cannot grow the
// grid without end.
inline constexpr int kMaxHistoryRows = 500;

// The cell writes of the records field: each field closed by "|" is written into the column
// of the field counter (1 date, 2 kind, 3 name, 4 amount, which sets the counter back to 0);
// "#" writes what is left, as an amount, into column 4 and moves to the next row.
std::vector<HistoryCell> historyCells(std::string_view records);

} // namespace mv::bank
