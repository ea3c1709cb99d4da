/*
 * Shows past rounds in a grid under a strip of seven cards. A row chosen by the user goes to the
 * HistoryController, which reads cells and sets the cards through the HistoryView overrides. Rows
 * and columns count from one in that interface and from zero in Qt; the conversion is made here.
 * m_selecting tells the controller's own selections from the user's.
 */
#include "client/forms/frm_history.h"
#include "assets/built_in_picture.h"

#include "client/forms/form_helpers.h"
#include "client/forms/record_grid.h"
#include "client/render/geometry.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>

namespace mv::forms {

using render::twips;

namespace {
// Eight columns, in the order of the cells given to addRow(). A new column also needs a larger
// array and loop there.
constexpr GridColumn kColumns[] = {
    {"_Waktu", "Waktu", 100},   {"_Meja", "Meja", 50},         {"_Bet", "Bet", 50},
    {"_Win", "Win", 75},        {"_xx", "Credit Atas", 80},    {"_yy", "Credit Bawah", 80},
    {"_bj", "kartu", 80, true}, {"_hasil", "Hasil", 40, true},
};
} // namespace

frmHistory::frmHistory(history::HistoryController& controller, QWidget* owner)
    : QDialog(owner,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_controller(controller),
      m_cards(smallCardSheet(owner ? owner->devicePixelRatioF() : qApp->devicePixelRatio())) {
    setObjectName(QStringLiteral("frmHistory"));
    setWindowTitle(QStringLiteral("Histori Game"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twips(7095), twips(5070));
    setFont(uiFont(12));

    Frame2 = new QWidget(this);
    // Six pixels are left on each side, so Frame2 is 12 smaller both ways. The fixed size must be
    // set first, as rect() is read here.
    Frame2->setGeometry(rect().adjusted(6, 6, -6, -6));
    Frame1 = cardFrame(Frame2, QRect(0, 0, Frame2->width(), 160));
    Image1 = cardZigZag(Frame1, m_cards, 960);
    lblWait = new QLabel(QStringLiteral("Sedang proses"), Frame1);
    lblWait->setTextFormat(Qt::PlainText);
    lblWait->setAlignment(Qt::AlignCenter);
    QFont wait(QStringLiteral("DejaVu Sans Mono"));
    wait.setPixelSize(16);
    wait.setBold(true);
    lblWait->setFont(wait);
    lblWait->setStyleSheet(QStringLiteral("color: white; background: red; padding: 1px 8px;"));
    lblWait->adjustSize();
    // Covers 134 to 156 of the frame's 160 pixels, over the lower part of the card strip.
    lblWait->setGeometry(0, 134, Frame1->width(), 22);

    gridHistory = recordGrid(kColumns, Frame2, true);
    gridHistory->setAccessibleName(QStringLiteral("Histori game"));
    gridHistory->setGeometry(0, 166, Frame2->width(), Frame2->height() - 166);
    gridHistory->verticalHeader()->setDefaultSectionSize(19);
    gridHistory->setAlternatingRowColors(false);
    gridHistory->viewport()->setCursor(
        QCursor(assets::builtInPicture(QStringLiteral(":/table/hand.png")), 8, 1));

    // Only the first signal argument, the new row, is taken: the top row, 0, is reported as 1. If
    // no cell is current Qt gives -1, reported as 0. Moving between columns of one row reports
    // that row again.
    connect(gridHistory, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_selecting)
            m_controller.selectionChanged(row + 1);
    });
    connect(this, &QDialog::finished, this, [this] { m_controller.closed(this); });
}

frmHistory::~frmHistory() {
    m_controller.forget(this);
}

void frmHistory::showWindow() {
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().topLeft());
    show();
    raise();
    activateWindow();
}

void frmHistory::setFrameEnabled(bool enabled) {
    Frame2->setEnabled(enabled);
    // Disabling the frame takes the focus from the grid, so it has to be given back here.
    if (enabled)
        gridHistory->setFocus(); // the arrow keys go through the rounds
}

void frmHistory::addRow(const std::array<QString, 8>& cells) {
    const int r = gridHistory->rowCount();
    // The row must exist first, since setItem() does not place items outside the table. The table
    // then owns each item.
    gridHistory->setRowCount(r + 1);
    for (int c = 0; c < 8; ++c)
        gridHistory->setItem(r, c, new QTableWidgetItem(cells[static_cast<size_t>(c)]));
}

// cell(1, 1) reads Qt's item (0, 0). A position with no item gives an empty string.
QString frmHistory::cell(int row, int column) const {
    const QTableWidgetItem* item = gridHistory->item(row - 1, column - 1);
    return item ? item->text() : QString();
}

void frmHistory::selectRow(int row) {
    // setCurrentCell() emits currentCellChanged before it returns; the flag keeps that from
    // reaching the controller as a user's choice.
    m_selecting = true;
    gridHistory->setCurrentCell(row - 1, 0);
    gridHistory->selectRow(row - 1);
    m_selecting = false;
}

void frmHistory::setCards(const std::array<int, 7>& codes) {
    for (size_t i = 0; i < 7; ++i)
        Image1[i]->setCard(codes[i]);
}

} // namespace mv::forms
