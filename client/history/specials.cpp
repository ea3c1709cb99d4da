/*
 * Shows a table's special results in a window over the lobby. A reply creates the window if there
 * is none, otherwise refills the open one, and turns each record into both a stored entry and a
 * list line. Selecting a line looks up the entry with the same index and shows its details and
 * cards. The lobby is locked when the window is made and unlocked by closed.
 */
#include "client/history/specials.h"

#include "client/game/jackpot_keys.h"
#include "client/text/ansi.h"
#include "client/text/number_format.h"
#include "protocol/history.h"

namespace mv::history {

namespace {
bool startsWithHand(std::string_view text) {
    // Starts at 1, so entry 0 of the table never counts as a match.
    for (size_t row = 1; row < protocol::kSpecialHands.size(); ++row) {
        if (text.substr(0, 2) == protocol::kSpecialHands[row])
            return true;
    }
    return false;
}

// Only the text is raised to upper case, so the prefix must be given in upper case already.
bool startsNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char a = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 32) : text[i];
        if (a != prefix[i])
            return false;
    }
    return true;
}
} // namespace

QString specialKindLabel(std::string_view code) {
    // The length tests come first: they guarantee a full two-letter hand after the prefix and keep
    // substr from throwing on a short code. The prefixed forms are tried before the bare hand.
    if (code.size() >= 3 && code.substr(0, 1) == protocol::kSpecialJackpot &&
        startsWithHand(code.substr(1)))
        return QStringLiteral("JP ") + QString::fromLatin1(code.substr(1, 2));
    if (code.size() >= 4 && startsNoCase(code, protocol::kSpecialPure) &&
        startsWithHand(code.substr(2)))
        return QStringLiteral("M  ") + QString::fromLatin1(code.substr(2, 2));
    if (startsWithHand(code))
        return QString::fromLatin1(code.substr(0, 2));
    return {};
}

QString specialListLine(const QString& label, const QString& bet) {
    QString line = label.leftJustified(6, QLatin1Char(' '));
    // Label "SF" with bet "50" gives "SF", four blanks to fill the label, two more for the bet,
    // then "50": ten characters. A bet longer than four gets no blanks and runs past the tenth.
    return line + QString(std::max<qsizetype>(0, 4 - bet.size()), QLatin1Char(' ')) + bet;
}

SpecialLabels emptySpecialLabels(const QString& tableNumber) {
    // The values follow the member order of SpecialLabels: table, player, time, type, bet, score.
    return {QStringLiteral("MEJA  : ") + tableNumber.trimmed(),
            QStringLiteral("NAMA  : "),
            QStringLiteral("JAM   : "),
            QStringLiteral("TIPE  : "),
            QStringLiteral("BET   : "),
            QStringLiteral("SCORE : ")};
}

SpecialLabels specialLabels(const SpecialEntry& e, const QString& tableNumber) {
    SpecialLabels l = emptySpecialLabels(tableNumber);
    const QDateTime when = text::serverDateTime(text::fromAnsi(e.Time));
    // A time that does not parse is shown as it was sent.
    l.time +=
        when.isValid() ? when.toString(QStringLiteral("dd-MM HH:mm:ss")) : text::fromAnsi(e.Time);
    l.type += text::fromAnsi(e.Kind);
    l.player += text::fromAnsi(e.Player);
    l.score += text::groupedText(e.Score, text::Zero::Empty);
    l.bet += text::fromAnsi(e.Bet);
    return l;
}

void SpecialsController::SpecialResults(std::string_view whole) {
    if (!m_makeView || !m_host || !m_host->lobbyShown())
        return; // the lobby closed before the answer came
    // The first two characters of the message are not part of the records; a message with nothing
    // after them counts as an empty list.
    const std::string_view body = whole.size() > 2 ? whole.substr(2) : std::string_view();
    // Remembered before the view is made, since the lobby is locked and the blank labels set just
    // for a new window.
    const bool loading = m_view == nullptr;
    if (loading)
        m_view = m_makeView();
    m_view->clearList();
    if (loading) {
        m_host->setLobbyEnabled(false);
        m_view->setLabels(emptySpecialLabels(m_host->selectedTableNumber()));
    }
    // Cleared together with the view's lines, so that line i and m_list[i] stay the same result.
    m_list.clear();
    for (const protocol::SpecialRecord& r : protocol::decodeSpecials(body)) {
        SpecialEntry e;
        e.Time = r.time;
        e.Kind = game::kindCodeToKey(r.kind);
        e.Player = r.player;
        e.Bet = r.bet;
        e.Score = r.score;
        e.CardCodes = protocol::cardCodes(r.cards);
        m_list.push_back(std::move(e));
        m_view->addLine(specialListLine(specialKindLabel(r.kind), text::fromAnsi(r.bet)));
    }
    if (m_view->lineCount() > 0) {
        m_view->selectLine(m_view->lineCount() - 1);
        // The last line is preselected, and since selectLine does not report back, its details are
        // filled in here.
        lineSelected(m_view->lineCount() - 1);
    }
    m_view->showOverLobby();
}

void SpecialsController::lineSelected(int index) {
    // Also covers an index of -1 and an empty list.
    if (!m_view || index < 0 || index >= static_cast<int>(m_list.size()))
        return;
    const SpecialEntry& e = m_list[static_cast<size_t>(index)];
    m_view->setLabels(specialLabels(e, m_host ? m_host->selectedTableNumber() : QString()));
    m_view->setCards(e.CardCodes);
}

void SpecialsController::closed(SpecialsView* view) {
    // Closing a view that is not the current one must not unlock the lobby under the open window.
    if (!view || view != m_view)
        return;
    m_view = nullptr;
    if (m_host)
        m_host->setLobbyEnabled(true);
}

// Leaves the lobby's enabled state untouched, unlike closed.
void SpecialsController::forget(SpecialsView* view) {
    if (view == m_view)
        m_view = nullptr;
}

} // namespace mv::history
