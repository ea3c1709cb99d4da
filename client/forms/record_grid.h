#pragma once

#include <QTableWidget>

namespace mv::forms {

// A grid column: its key, header and width in pixels; a hidden one only holds data.
struct GridColumn {
    const char* key;
    const char* header;
    int width;
    bool hidden = false;
};

// A grid of records as the bank and history windows show them: the columns in order, whole
// rows selected and shown the same with or without the focus, grid lines, no focus rectangle,
// a flat header that can be neither clicked nor moved, narrow letters. hotTracking lights the
// row under the pointer.
template <size_t N>
QTableWidget* recordGrid(const GridColumn (&columns)[N], QWidget* parent, bool hotTracking);

void styleRecordGrid(QTableWidget* grid, bool hotTracking);

template <size_t N>
QTableWidget* recordGrid(const GridColumn (&columns)[N], QWidget* parent, bool hotTracking) {
    auto* grid = new QTableWidget(0, static_cast<int>(N), parent);
    grid->setUpdatesEnabled(false); // the columns come up at once
    for (int c = 0; c < static_cast<int>(N); ++c) {
        const GridColumn& column = columns[c];
        auto* head = new QTableWidgetItem(QString::fromLatin1(column.header));
        head->setData(Qt::UserRole, QString::fromLatin1(column.key));
        grid->setHorizontalHeaderItem(c, head);
        grid->setColumnWidth(c, column.width);
        grid->setColumnHidden(c, column.hidden);
    }
    styleRecordGrid(grid, hotTracking);
    grid->setUpdatesEnabled(true);
    return grid;
}

} // namespace mv::forms
