/*
 * Runs the game history window from the menu command to its closing. Opening makes a view, locks
 * the table and starts a short delay, whose tick sends the request; the reply fills the rows and
 * picks the first. Choosing a row turns its stored cells back into card codes and a result text. A
 * non-null m_view marks the window as open, and the tick, the reply and the selection do nothing
 * without it.
 */
#include "client/history/history.h"

#include "client/text/ansi.h"
#include "protocol/history.h"
#include "protocol/requests.h"

namespace mv::history {

namespace {
const char* const kHandNames[] = {"NONE",        "ROYAL FLUSH", "5 OF A KIND", "STR FLUSH",
                                  "4 OF A KIND", "FULL HOUSE",  "FLUSH",       "STRAIGHT",
                                  "3 OF A KIND", "TWO PAIR",    "ACE PAIR"};

// The decimal number at the start of a text, up to its first non-digit; 0 when it begins with
// none, as a number read from such a text is.
int leadingNumber(std::string_view text) {
    int n = 0;
    for (const char c : text) {
        // The bound is tested before multiplying, so n stays at 10009 or less and a long run of
        // digits cannot overflow.
        if (c < '0' || c > '9' || n > 1000)
            break;
        n = n * 10 + (c - '0');
    }
    return n;
}
} // namespace

QString handName(int code) {
    if (code < 0 || code > 10)
        return {};
    return QString::fromLatin1(kHandNames[code]);
}

QString resultText(std::string_view code) {
    // "4|1" is three characters ending in "|1", so it becomes "4 OF A KIND MURNI". A plain "4"
    // gives the bare name, and an empty code reads as 0, "NONE".
    if (code.size() == 3 && code.substr(1) == "|1")
        return handName(leadingNumber(code)) + QStringLiteral(" MURNI");
    if (code.size() < 5)
        return handName(leadingNumber(code));
    // With five or more characters the last one alone is the hand code: a final '1' gives "JACKPOT
    // ROYAL FLUSH".
    return QStringLiteral("JACKPOT ") + handName(leadingNumber(code.substr(code.size() - 1)));
}

HistoryController::HistoryController(net::CommandSender& connection)
    : m_conn(connection), m_loadDelay(100, [this] { onLoadDelayTick(); }) {
    m_loadDelay.setSingleShot(true);
}

void HistoryController::open() {
    if (m_view || !m_makeView)
        return; // the table is disabled while it is open
    m_view = m_makeView();
    // The frame stays disabled until GameHistory has filled the grid.
    m_view->setFrameEnabled(false);
    m_view->setWaitText(QStringLiteral("Sedang proses"));
    m_view->setWaitVisible(true);
    if (m_host)
        m_host->setTableWindowEnabled(false);
    m_view->showWindow();
    m_loadDelay.start();
}

void HistoryController::onLoadDelayTick() {
    m_loadDelay.stop();
    if (m_view)
        m_conn.SendToServer(protocol::encode(protocol::HistoryRequest{}));
}

void HistoryController::closed(HistoryView* view) {
    // A late close from an earlier window must not unlock the table while a newer one is open.
    if (!view || view != m_view)
        return;
    m_view = nullptr;
    m_loadDelay.stop();
    if (m_host)
        m_host->setTableWindowEnabled(true);
}

// Drops the pointer and the pending request like closed, but leaves the table's enabled state
// alone.
void HistoryController::forget(HistoryView* view) {
    if (view == m_view) {
        m_view = nullptr;
        m_loadDelay.stop();
    }
}

void HistoryController::GameHistory(std::string_view body) {
    if (!m_view)
        return; // the window closed before its history came
    for (const protocol::HistoryRecord& r : protocol::decodeHistory(body, kMaxHistoryRows)) {
        if (m_view->rowCount() >= static_cast<int>(kMaxHistoryRows))
            break; // a second reply adds no more than the grid holds
        std::array<QString, 8> cells;
        // The order fixes the grid columns: selectionChanged reads cards from column 7 and the
        // result from column 8.
        const std::string_view fields[] = {r.time,         r.table,       r.bet,   r.win,
                                           r.creditBefore, r.creditAfter, r.cards, r.result};
        for (size_t i = 0; i < cells.size(); ++i)
            cells[i] = text::fromAnsi(fields[i]);
        m_view->addRow(cells);
    }
    m_view->setWaitVisible(false);
    if (m_view->rowCount() > 0) {
        m_view->selectRow(1);
        // selectRow does not report back, so the first row's cards and result are filled in by
        // this call.
        selectionChanged(1);
    }
    m_view->setFrameEnabled(true);
}

void HistoryController::selectionChanged(int row) {
    if (!m_view || row <= 0 || row > m_view->rowCount())
        return;
    m_view->setWaitVisible(true);
    m_view->setCards(protocol::cardCodes(text::toAnsi(m_view->cell(row, 7)).toStdString()));
    // The label that showed the waiting text now carries the round's result.
    m_view->setWaitText(resultText(text::toAnsi(m_view->cell(row, 8)).toStdString()));
}

} // namespace mv::history
