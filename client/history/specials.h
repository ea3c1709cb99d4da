#pragma once

#include "client/net/inbound.h"

#include <QString>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mv::history {

// One special result of a table, as the last list brought it.
struct SpecialEntry {
    std::string Time;
    std::string Kind; // the key: "jpROYAL", "m4Kf", ...
    std::string Player;
    std::string Bet;
    std::string Score;
    std::array<int, 7> CardCodes{};
};

// The label a kind code has in the list: "JP RF", "M  5K", "SF", ... (empty for others).
QString specialKindLabel(std::string_view kindCode);
// A list line: the label filled to 6 characters, then the bet ending at character 10.
QString specialListLine(const QString& label, const QString& bet);

// The six detail labels of a line, top to bottom as the window shows them.
struct SpecialLabels {
    QString table, player, time, type, bet, score;
    bool operator==(const SpecialLabels&) const = default;
};
// The labels as a window shows them before any line is chosen.
SpecialLabels emptySpecialLabels(const QString& tableNumber);
SpecialLabels specialLabels(const SpecialEntry& e, const QString& tableNumber);

// The special-result window's controls as the logic drives them. Lines from 0.
class SpecialsView {
public:
    virtual ~SpecialsView() = default;
    // Shown modeless, centred over the lobby, in front.
    virtual void showOverLobby() = 0;
    virtual void clearList() = 0;
    virtual void addLine(const QString& line) = 0;
    virtual int lineCount() const = 0;
    // Selects a line without reporting it back.
    virtual void selectLine(int index) = 0;
    virtual void setLabels(const SpecialLabels& labels) = 0;
    virtual void setCards(const std::array<int, 7>& codes) = 0;
};

// The lobby as the special-result window sees it.
class SpecialsHost {
public:
    virtual ~SpecialsHost() = default;
    virtual bool lobbyShown() const = 0;
    virtual void setLobbyEnabled(bool enabled) = 0; // enabling also gives it the focus
    // The table number of the lobby's selected row.
    virtual QString selectedTableNumber() const = 0;
};

// The special results of a table: the lobby's right click asks, the reply shows them.
class SpecialsController final : public net::SpecialResultsInbound {
public:
    void setViewFactory(std::function<SpecialsView*()> make) { m_makeView = std::move(make); }
    void setHost(SpecialsHost* host) { m_host = host; }

    // A line of the list was clicked or selected.
    void lineSelected(int index);
    void closed(SpecialsView* view);
    void forget(SpecialsView* view);
    SpecialsView* window() const { return m_view; }
    const std::vector<SpecialEntry>& SpecialList() const { return m_list; }

    // net::SpecialResultsInbound
    void SpecialResults(std::string_view whole) override;

private:
    std::function<SpecialsView*()> m_makeView;
    SpecialsHost* m_host = nullptr;
    SpecialsView* m_view = nullptr;
    std::vector<SpecialEntry> m_list;
};

} // namespace mv::history
