/*
 * Gives a table widget the fixed look and behaviour of a read-only record list: header, selection,
 * colours and style sheet. It touches no data and no column widths, so it can run after the
 * columns are set up.
 */
#include "client/forms/record_grid.h"

#include "client/forms/form_helpers.h"

#include <QHeaderView>

namespace mv::forms {

void styleRecordGrid(QTableWidget* grid, bool hotTracking) {
    QHeaderView* header = grid->horizontalHeader();
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    // Stops the player from dragging column edges; widths set by the program still hold.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setFont(gridFont());
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setShowGrid(true);
    grid->setAlternatingRowColors(true);
    grid->setWordWrap(false);
    grid->setFont(gridFont());
    // Hover styling needs moves reported with no button held, so tracking follows hotTracking.
    grid->setMouseTracking(hotTracking);
    QPalette p = grid->palette();
    p.setColor(QPalette::Base, Qt::white);
    // Alternation is on, but both colours are white, so the rows look alike.
    p.setColor(QPalette::AlternateBase, Qt::white);
    // The selected row looks the same with or without the focus.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        // Both groups take the active highlight; by default the inactive one may be paler, and the
        // selected row would change as the focus leaves.
        p.setColor(g, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(g, QPalette::HighlightedText, Qt::white);
    }
    grid->setPalette(p);
    QString sheet = QStringLiteral(
        "QTableWidget { gridline-color: rgb(160,160,160); outline: 0; }"
        "QTableWidget::item { padding: 0px 2px; }"
        "QHeaderView::section { background: rgb(236,233,216); border: 0px; "
        "border-right: 1px solid rgb(160,160,160); border-bottom: 1px solid rgb(160,160,160); "
        "padding: 1px 3px; }");
    // The selected row is left out, so its highlight is not covered when the pointer crosses it.
    if (hotTracking)
        sheet +=
            QStringLiteral("QTableWidget::item:hover:!selected { background: rgb(229,243,255); }");
    grid->setStyleSheet(sheet);
}

} // namespace mv::forms
