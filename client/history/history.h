#pragma once

#include "client/net/command_sender.h"
#include "client/net/inbound.h"
#include "client/shell/game_timer.h"
#include "client/shell/table_hold.h"

#include <QString>
#include <array>
#include <functional>
#include <string_view>

namespace mv::history {

// The most rounds a history fills; a hostile reply cannot grow the grid without end.
inline constexpr size_t kMaxHistoryRows = 1000;

// The hand names of the history, by hand code 0..10; empty outside.
QString handName(int code);
// A round's result code as its text: "4|1" ... (see the reply) -> "4 OF A KIND MURNI", ...
QString resultText(std::string_view code);

// The history window's controls as the history logic drives them. Rows and cells from 1.
class HistoryView {
public:
    virtual ~HistoryView() = default;
    virtual void showWindow() = 0; // modeless, at the screen's top left
    virtual void setFrameEnabled(bool enabled) = 0;
    virtual void setWaitVisible(bool visible) = 0;
    virtual void setWaitText(const QString& text) = 0;
    virtual int rowCount() const = 0;
    // Adds a row at the end with the record's eight cells.
    virtual void addRow(const std::array<QString, 8>& cells) = 0;
    virtual QString cell(int row, int column) const = 0;
    // Selects a row without reporting it back as a selection change.
    virtual void selectRow(int row) = 0;
    virtual void setCards(const std::array<int, 7>& codes) = 0;
};

// "Histori Game": the player's past rounds, asked for once per opening.
class HistoryController final : public net::HistoryInbound {
public:
    explicit HistoryController(net::CommandSender& connection);

    // Each opening makes a new window.
    void setViewFactory(std::function<HistoryView*()> make) { m_makeView = std::move(make); }
    void setHost(shell::TableHold* host) { m_host = host; }

    void open(); // the menu command
    void onLoadDelayTick();
    // The grid's selection moved to a row.
    void selectionChanged(int row);
    void closed(HistoryView* view);
    void forget(HistoryView* view);
    bool timerRunning() const { return m_loadDelay.isActive(); }
    HistoryView* window() const { return m_view; }

    // net::HistoryInbound
    void GameHistory(std::string_view body) override;

private:
    net::CommandSender& m_conn;
    std::function<HistoryView*()> m_makeView;
    shell::TableHold* m_host = nullptr;
    HistoryView* m_view = nullptr;
    shell::GameTimer m_loadDelay; // Timer1: one shot, 100 ms after the window loads
};

} // namespace mv::history
