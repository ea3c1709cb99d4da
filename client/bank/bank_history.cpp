/*
 * Turns the records text of a history reply into a flat list of cell writes for the history grid.
 * historyCells walks the bytes once, gathering a field in a buffer until a separator closes it,
 * and passes dates to historyDate and kind codes to kindLabel. Nothing is kept between calls.
 */
#include "client/bank/bank_history.h"

#include "client/text/ansi.h"
#include "client/text/number_format.h"

#include <QDateTime>
#include <array>

namespace mv::bank {

namespace {
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

struct Kind {
    const char* code;
    const char* label;
    QColor colour;
};
const std::array<Kind, 7> kKinds = {{
    {"ADJ", "Penyesuaian", QColor()},
    {"DEP", "Deposit", QColor()},
    {"WDR", "Penarikan", kRed},
    {"WDR0", "Penarikan", kRed},
    {"WDR1", "Penarikan", kBlue},
    {"TR TO", "Transfer Ke", QColor()},
    {"TR FR", "Transfer Dari", QColor()},
}};

} // namespace

KindLabel kindLabel(std::string_view code) {
    std::string upper(code);
    // Only a to z are shifted, whatever the locale. The whole code must then match, so "wdr1"
    // finds WDR1 (blue) and not WDR (red).
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    }
    for (const Kind& k : kKinds) {
        if (upper == k.code)
            return {QString::fromLatin1(k.label), k.colour};
    }
    return {};
}

QString historyDate(const QString& text) {
    const QDateTime when = text::serverDateTime(text);
    return when.isValid() ? when.toString(QStringLiteral("dd-MM HH:mm")) : text;
}

std::vector<HistoryCell> historyCells(std::string_view records) {
    std::vector<HistoryCell> out;
    int counter = 0;
    int row = 1;
    std::string buffer;
    for (const char c : records) {
        // Row 501 is reached at the 500th "#", so row 500 is still written in full.
        if (row > kMaxHistoryRows)
            break;
        if (c == '|') {
            ++counter;
            switch (counter) {
            case 1: out.push_back({row, 1, historyDate(text::fromAnsi(buffer)), {}}); break;
            case 2: {
                KindLabel k = kindLabel(buffer);
                out.push_back({row, 2, std::move(k.label), k.colour});
                break;
            }
            case 3: out.push_back({row, 3, text::fromAnsi(buffer), {}}); break;
            default:
                out.push_back({row, 4, text::groupedText(buffer, text::Zero::Empty).trimmed(), {}});
                counter = 0;
                break;
            }
            buffer.clear();
        } else if (c == '#') {
            const QString rest = text::groupedText(buffer, text::Zero::Empty).trimmed();
            if (!rest.isEmpty())
                out.push_back({row, 4, rest, {}});
            buffer.clear();
            // The field counter is left as it is: a row starts at column 1 when four "|" closed
            // the row before.
            ++row;
        } else {
            buffer.push_back(c);
        }
    }
    // A last field that no separator closes stays in the buffer and is dropped.
    return out;
}

} // namespace mv::bank
