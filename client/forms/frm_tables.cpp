/*
 * Lets the player choose a table from a grid with one tab for each table class. Input goes to the
 * LobbyController as a tab change, a pick, a right click or a close, and the controller's data
 * comes back through setRow() and the other setters. Row numbers in this interface start at 1,
 * with 0 for no selection, while the Qt grid counts from 0. Two flags govern closing:
 * m_lobbyEnabled holds off the player's close while the lobby is disabled, and m_closingByLogic
 * marks a close made by closeLobby().
 */
#include "client/forms/frm_tables.h"

#include "client/forms/window_placement.h"

#include "client/render/geometry.h"
#include "client/text/ansi.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace mv::forms {

using render::twips;
using render::twipsRect;

namespace {
constexpr int kColumns = 7;
const QColor kSelection(51, 153, 255);
const QColor kAlternate(224, 224, 224);
constexpr int kStatusRole = Qt::UserRole + 1; // the player's status number, kept with the cell

QFont gridFont() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    return f;
}
} // namespace

// Draws the cell in two passes. The style first paints the background and selection with the text
// emptied, then the text is drawn run by run so that parts of it can be red.
void SpecialsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    // The runs count bytes of the ANSI text but are used below to cut the QString, so the two
    // match only while each character takes one byte.
    const std::string bytes = text::toAnsi(text).toStdString();
    const bool selected = opt.state & QStyle::State_Selected;
    painter->save();
    painter->setFont(opt.font);
    const QFontMetrics fm(opt.font);
    int x = opt.rect.left();
    // Centres the text by its ascent and descent. In a row 19 high with ascent 12 and descent 3,
    // the baseline is (19 + 12 - 3) / 2 = 14 below the top.
    const int baseline = opt.rect.top() + (opt.rect.height() + fm.ascent() - fm.descent()) / 2;
    for (const lobby::ColourRun& run : lobby::specialsColourRuns(bytes)) {
        const QString part =
            text.mid(static_cast<qsizetype>(run.from), static_cast<qsizetype>(run.length));
        // Red runs stay red on a selected row; the others turn white to show against the
        // highlight.
        painter->setPen(run.red ? QColor(200, 0, 0) : (selected ? Qt::white : Qt::black));
        painter->drawText(x, baseline, part);
        x += fm.horizontalAdvance(part);
    }
    // The view uses the same painter for the cells that follow, so the font and pen must not leak
    // out.
    painter->restore();
}

frmTables::frmTables(lobby::LobbyController& lobby, QWidget* owner)
    : QWidget(owner,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_lobby(lobby) {
    setObjectName(QStringLiteral("frmTables"));
    setWindowTitle(QStringLiteral("Pilih meja"));
    setFixedSize(twips(11355), twips(7335));
    // Closing only hides the window, so its grid and selection survive until showLobby() brings it
    // back.
    setAttribute(Qt::WA_DeleteOnClose, false);

    SSTab1 = new QTabBar(this);
    for (const protocol::TableClass& c : protocol::kTableClasses)
        SSTab1->addTab(
            QString::fromLatin1(c.caption.data(), static_cast<qsizetype>(c.caption.size())));
    SSTab1->setExpanding(true);
    SSTab1->setDrawBase(false);

    Frame1 = new QWidget(this);
    gridTable = new QTableWidget(0, kColumns, Frame1);
    gridTable->setAccessibleName(QStringLiteral("Daftar meja"));
    gridTable->setHorizontalHeaderLabels({QStringLiteral("Meja"), QStringLiteral("Username"),
                                          QStringLiteral("Royal"), QStringLiteral("5K"),
                                          QStringLiteral("Str"), QStringLiteral("4K"), QString()});
    // The first six columns take 350 pixels; the last asks for 350 as well but is stretched to
    // whatever width remains.
    const int widths[kColumns] = {40, 110, 50, 50, 50, 50, 350};
    for (int c = 0; c < kColumns; ++c) {
        gridTable->setColumnWidth(c, widths[c]);
        gridTable->horizontalHeaderItem(c)->setTextAlignment(
            (c < 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    QHeaderView* header = gridTable->horizontalHeader();
    header->setStretchLastSection(true);
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    gridTable->verticalHeader()->hide();
    gridTable->verticalHeader()->setDefaultSectionSize(19);
    gridTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridTable->setSelectionMode(QAbstractItemView::SingleSelection);
    gridTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridTable->setAlternatingRowColors(true);
    gridTable->setShowGrid(true);
    gridTable->setFont(gridFont());
    gridTable->setMouseTracking(true);
    gridTable->setItemDelegateForColumn(kColumns - 1, new SpecialsDelegate(gridTable));
    gridTable->setStyleSheet(QStringLiteral(
        "QTableWidget { gridline-color: rgb(128,128,128); outline: 0; }"
        "QTableWidget::item:selected { color: white; background: rgb(51,153,255); }"
        "QHeaderView::section { background: rgb(236,233,216); border: 0px; "
        "border-right: 1px solid rgb(160,160,160); border-bottom: 1px solid rgb(160,160,160); "
        "padding: 2px; }"));
    setTint(Qt::white);
    // Mouse presses arrive at the viewport and key presses at the grid itself, so eventFilter()
    // has to watch both.
    gridTable->viewport()->installEventFilter(this);
    gridTable->installEventFilter(this);

    statusbar1 = new QLabel(Frame1);
    statusbar1->setTextFormat(Qt::PlainText); // shows the server's words
    statusbar1->setStyleSheet(QStringLiteral("color: white; background: black; padding: 2px;"));
    QFont statusFont(QStringLiteral("DejaVu Sans"));
    statusFont.setPixelSize(13);
    statusbar1->setFont(statusFont);
    cmdSelect = new QPushButton(QStringLiteral("Pilih"), Frame1);
    cmdCancel = new QPushButton(QStringLiteral("Batal"), Frame1);
    cmdSelect->setDefault(true);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(statusbar1, 1);
    bottom->addWidget(cmdSelect);
    bottom->addWidget(cmdCancel);
    auto* frameLayout = new QVBoxLayout(Frame1);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(gridTable, 1);
    frameLayout->addLayout(bottom);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    layout->addWidget(SSTab1);
    layout->addWidget(Frame1, 1);

    // tabBarClicked comes before the bar changes its own tab, so the index is set first and the
    // controller already finds the new tab current.
    connect(SSTab1, &QTabBar::tabBarClicked, this, [this](int i) {
        SSTab1->setCurrentIndex(i);
        m_lobby.tabChanged(i);
    });
    connect(cmdSelect, &QPushButton::clicked, this, [this] { m_lobby.pick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { close(); });
    // A double click works even where the button is greyed out, so it checks the button's state
    // before picking.
    connect(gridTable, &QTableWidget::cellDoubleClicked, this, [this] {
        if (cmdSelect->isEnabled())
            m_lobby.pick();
    });
}

// Centres the lobby on the free area of its screen, not over its owner, and hands the grid the
// keyboard.
void frmTables::showLobby() {
    if (QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        placeByFrame(this, parentWidget(),
                     [area](QSize frame) { return centredOver(area, frame); });
    }
    show();
    raise();
    activateWindow(); // the player picks with the keyboard at once, under any window manager
    gridTable->setFocus();
}

// Closes the lobby on the program's behalf, so closeEvent() neither refuses nor reports it to the
// controller. The flag is set before the owned windows close and is cleared only after the lobby
// itself has closed.
void frmTables::closeLobby() {
    m_closingByLogic = true;
    // The special-result window belongs to the lobby and goes with it.
    for (QWidget* owned : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Ordinary child widgets and hidden windows are passed over, and message boxes are left to
        // be answered.
        if (owned->isWindow() && owned->isVisible() && !qobject_cast<QMessageBox*>(owned))
            owned->close();
    }
    close();
    m_closingByLogic = false;
}

// Only a close by the player reaches closed(); that includes Escape, the title bar and Batal,
// which all go through close().
void frmTables::closeEvent(QCloseEvent* e) {
    if (!m_closingByLogic && !m_lobbyEnabled) {
        e->ignore(); // a window it owns is open: that one is closed first
        return;
    }
    e->accept();
    if (!m_closingByLogic)
        m_lobby.closed();
}

void frmTables::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Returning true consumes the event, so the grid does not handle it a second time.
bool frmTables::eventFilter(QObject* watched, QEvent* e) {
    if (watched == gridTable->viewport() && e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::RightButton) {
            // rowAt() gives -1 below the last row; the selection then stays, but the right click
            // is still reported.
            const int row = gridTable->rowAt(static_cast<int>(me->position().y()));
            if (row >= 0)
                gridTable->selectRow(row);
            m_lobby.rightClick();
            return true;
        }
    }
    // This window is a plain QWidget, which does not pass Enter on to a default button as a
    // QDialog would, so the grid's Enter is turned into a pick here.
    if (watched == gridTable && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_lobby.pick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// Moves the shown tab without calling tabChanged(), which is for the player's clicks.
void frmTables::selectTab(int index) {
    const QSignalBlocker block(SSTab1);
    SSTab1->setCurrentIndex(index);
}

// Only the base rows take the tint; alternate rows keep their grey and the selection its blue.
void frmTables::setTint(const QColor& tint) {
    QPalette p = gridTable->palette();
    p.setColor(QPalette::Base, tint);
    p.setColor(QPalette::AlternateBase, kAlternate);
    p.setColor(QPalette::Highlight, kSelection);
    p.setColor(QPalette::HighlightedText, Qt::white);
    gridTable->setPalette(p);
}

void frmTables::setLobbyEnabled(bool enabled) {
    // The window itself stays enabled: disabling it would disable the windows it owns.
    m_lobbyEnabled = enabled;
    Frame1->setEnabled(enabled);
    SSTab1->setEnabled(enabled);
    if (enabled) {
        activateWindow();
        gridTable->setFocus();
    }
}

// Reads the number from the controller's list, because the cell text carries a leading space. Row
// 3 is list[2]; with no selection, or a row past the list's end, the result is empty.
QString frmTables::selectedTableNumber() const {
    const int row = selectedRow();
    const auto& list = m_lobby.tableList();
    if (row < 1 || row > static_cast<int>(list.size()))
        return {};
    return text::fromAnsi(list[static_cast<size_t>(row - 1)].Number);
}

// Dropping the rows deletes their items but keeps the headers and column widths.
void frmTables::clearGrid() {
    gridTable->setRowCount(0);
}

// Fills row 1 and up, and ignores anything lower. The grid grows to fit but never shrinks here, so
// a shorter list needs clearGrid() first.
void frmTables::setRow(int row, const lobby::TableEntry& e) {
    if (row < 1)
        return;
    if (gridTable->rowCount() < row)
        gridTable->setRowCount(row);
    const int r = row - 1;
    auto cell = [&](int c, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        // The grid owns the item and deletes the one it replaces, so a row can be set again
        // freely.
        gridTable->setItem(r, c, item);
        return item;
    };
    cell(0, QLatin1Char(' ') + text::fromAnsi(e.Number));
    QTableWidgetItem* player = cell(1, QLatin1Char(' ') + text::fromAnsi(e.Player));
    player->setData(kStatusRole, e.PlayerStatus);
    // Jackpot entries 1 to 4 go to columns 2 to 5, from "Royal" to "4K"; entry 0 is not shown.
    for (int k = 1; k <= 4; ++k)
        cell(1 + k, QLatin1Char(' ') + QString::number(e.Jackpot[static_cast<size_t>(k)]));
    cell(6, text::fromAnsi(lobby::specialsColumn(e.Specials)));
}

// A row outside the grid leaves the current selection alone.
void frmTables::selectRow(int row) {
    if (row >= 1 && row <= gridTable->rowCount())
        gridTable->selectRow(row - 1);
}

// Selection is by single whole rows, so the first selected item is enough to tell the row.
int frmTables::selectedRow() const {
    const QList<QTableWidgetItem*> items = gridTable->selectedItems();
    return items.isEmpty() ? 0 : items.first()->row() + 1;
}

} // namespace mv::forms
