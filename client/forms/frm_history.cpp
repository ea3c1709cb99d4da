#include "client/forms/frm_history.h"

#include "client/forms/form_helpers.h"
#include "client/render/geometry.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>

namespace mv::forms {

using render::twips;

namespace {
struct Column {
    const char* key;
    const char* header;
    int width;
    bool hidden;
};
constexpr Column kColumns[] = {
    {"_Waktu", "Waktu", 100, false},   {"_Meja", "Meja", 50, false},
    {"_Bet", "Bet", 50, false},        {"_Win", "Win", 75, false},
    {"_xx", "Credit Atas", 80, false}, {"_yy", "Credit Bawah", 80, false},
    {"_bj", "kartu", 80, true},        {"_hasil", "Hasil", 40, true},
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
    Frame2->setGeometry(rect().adjusted(6, 6, -6, -6));
    Frame1 = new QWidget(Frame2);
    Frame1->setGeometry(0, 0, Frame2->width(), 160);
    Frame1->setAutoFillBackground(true);
    QPalette black = Frame1->palette();
    black.setColor(QPalette::Window, Qt::black);
    Frame1->setPalette(black);
    for (int i = 0; i < 7; ++i) {
        Image1[static_cast<size_t>(i)] = new CardImage(m_cards, Frame1);
        Image1[static_cast<size_t>(i)]->move(twips(120 + 960 * i), twips(i % 2 ? 270 : 120));
    }
    lblWait = new QLabel(QStringLiteral("Sedang proses"), Frame1);
    lblWait->setAlignment(Qt::AlignCenter);
    QFont wait(QStringLiteral("DejaVu Sans Mono"));
    wait.setPixelSize(16);
    wait.setBold(true);
    lblWait->setFont(wait);
    lblWait->setStyleSheet(QStringLiteral("color: white; background: red; padding: 1px 8px;"));
    lblWait->adjustSize();
    lblWait->setGeometry(0, 134, Frame1->width(), 22);

    gridHistory = new QTableWidget(0, 8, Frame2);
    gridHistory->setGeometry(0, 166, Frame2->width(), Frame2->height() - 166);
    gridHistory->setUpdatesEnabled(false); // the columns come up at once
    for (int c = 0; c < 8; ++c) {
        auto* head = new QTableWidgetItem(QString::fromLatin1(kColumns[c].header));
        head->setData(Qt::UserRole, QString::fromLatin1(kColumns[c].key));
        gridHistory->setHorizontalHeaderItem(c, head);
        gridHistory->setColumnWidth(c, kColumns[c].width);
        gridHistory->setColumnHidden(c, kColumns[c].hidden);
    }
    QHeaderView* header = gridHistory->horizontalHeader();
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    gridHistory->verticalHeader()->hide();
    gridHistory->verticalHeader()->setDefaultSectionSize(19);
    gridHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridHistory->setSelectionMode(QAbstractItemView::SingleSelection);
    gridHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridHistory->setShowGrid(true);
    gridHistory->setWordWrap(false);
    gridHistory->setMouseTracking(true); // hot tracking
    gridHistory->setFont(gridFont());
    header->setFont(gridFont());
    gridHistory->viewport()->setCursor(QCursor(QPixmap(QStringLiteral(":/table/hand.png")), 8, 1));
    QPalette p = gridHistory->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, Qt::white);
    // The selected row looks the same with or without the focus.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(g, QPalette::HighlightedText, Qt::white);
    }
    gridHistory->setPalette(p);
    gridHistory->setStyleSheet(QStringLiteral(
        "QTableWidget { gridline-color: rgb(160,160,160); outline: 0; }"
        "QTableWidget::item { padding: 0px 2px; }"
        "QTableWidget::item:hover:!selected { background: rgb(229,243,255); }"
        "QHeaderView::section { background: rgb(236,233,216); border: 0px; "
        "border-right: 1px solid rgb(160,160,160); border-bottom: 1px solid rgb(160,160,160); "
        "padding: 1px 3px; }"));
    gridHistory->setUpdatesEnabled(true);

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
    if (enabled)
        gridHistory->setFocus(); // the arrow keys go through the rounds
}

void frmHistory::addRow(const std::array<QString, 8>& cells) {
    const int r = gridHistory->rowCount();
    gridHistory->setRowCount(r + 1);
    for (int c = 0; c < 8; ++c)
        gridHistory->setItem(r, c, new QTableWidgetItem(cells[static_cast<size_t>(c)]));
}

QString frmHistory::cell(int row, int column) const {
    const QTableWidgetItem* item = gridHistory->item(row - 1, column - 1);
    return item ? item->text() : QString();
}

void frmHistory::selectRow(int row) {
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
