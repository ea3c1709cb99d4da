/*
 * Stands in for what the table logic draws on, controls and asks about, with no window behind it.
 * Most calls just raise a counter or set a flag, while card boxes and win rows keep their
 * arguments so a test can check what was shown. Queries such as chatVisible answer from public
 * fields that the test sets.
 */
#pragma once

#include "client/game/player_commands.h"
#include "client/game/table_parts.h"

#include <array>
#include <string>
#include <vector>

namespace mv::test {

// The table window, as far as the game logic can see it.
struct FakeTableOps final : game::TableWindowOps {
    struct Box {
        int cell = -1;
        int brightness = 0;
        bool visible = false;
    };
    // Indexed by slot, 0 to 6; a cell of -1 means no card has been put in the box yet.
    std::array<Box, 7> boxes;
    bool logo = true, star = true, jackpotIcon = false, highlight = false, enabled = true;
    bool chat = false;
    std::string guess;
    int shown = 0, settingsLoads = 0, cursor = 0, doubleLayouts = 0, spinDisplays = 0;
    int bonusWindows = 0, layouts = 0;

    void showTableWindow() override { ++shown; }
    void enableTableWindow() override { enabled = true; }
    void reloadSettings() override { ++settingsLoads; }
    bool chatVisible() const override { return chat; }
    void bringChatToFront() override {}
    void setHandCursor() override { ++cursor; }
    void setLogoVisible(bool v) override { logo = v; }
    void setStarVisible(bool v) override { star = v; }
    void setJackpotIconVisible(bool v) override { jackpotIcon = v; }
    void setCardBox(int slot, int cell, int brightness, bool visible) override {
        // A slot outside 0 to 6 makes at() throw, a negative one too since it turns into a huge
        // size_t, so a wrong slot cannot overwrite other fields.
        boxes.at(static_cast<size_t>(slot)) = {cell, brightness, visible};
    }
    void setCardBoxVisible(int slot, bool v) override {
        // Cell and brightness stay as they were, so a hidden box can be shown again with the same
        // card.
        boxes.at(static_cast<size_t>(slot)).visible = v;
    }
    void layoutCardBoxes() override { ++layouts; }
    void layoutDoubleCards() override { ++doubleLayouts; }
    void showGuess(const std::string& g) override { guess = g; }
    void startSpinDisplay() override { ++spinDisplays; }
    void hideHighlightBar() override { highlight = false; }
    void openBonusWindow() override { ++bonusWindows; }
    void playerTurn() override { ++turns; }
    int turns = 0;

    // The cells shown in boxes 0..6, -1 for a hidden box.
    std::vector<int> visibleCells() const {
        std::vector<int> v;
        for (const Box& b : boxes)
            v.push_back(b.visible ? b.cell : -1);
        // With boxes 0 and 1 visible on cells 12 and 30 the result is 12, 30 and five times -1. A
        // visible box that was never given a cell reads -1 as well.
        return v;
    }
};

struct FakeTableScreen final : game::TableScreen {
    int redraws = 0, clears = 0, creditDraws = 0, rowWins = 0, jackpotRows = 0;
    std::vector<std::pair<int, bool>> winRows;
    int highlights = 0;
    void RedrawTable() override { ++redraws; }
    void clearAndRedraw() override { ++clears; }
    // Shares its counter with DrawCredit, so creditDraws tells how often the credit was drawn by
    // either route.
    void DrawStatusAndCredit() override { ++creditDraws; }
    void DrawStageBets() override {}
    void DrawCredit() override { ++creditDraws; }
    void DrawJackpotValue(int, int) override {}
    void DrawColokanBox(int, bool) override {}
    void DrawRowWin(int, int) override { ++rowWins; }
    // Every call is kept in order, repeats included: row 3 drawn with off false and then true
    // leaves (3, false), (3, true).
    void DrawWinRow(int row, bool off) override { winRows.emplace_back(row, off); }
    void DrawJPHighLite() override { ++highlights; }
    void DrawJackpotRows() override { ++jackpotRows; }
};

struct FakeTableInput final : game::TableInput {
    bool chat = false, enabled = true;
    int strips = 0, bonus = 0;
    bool chatVisible() const override { return chat; }
    bool tableEnabled() const override { return enabled; }
    // Read back through tableEnabled, so input that follows sees a disabled table until the test
    // sets enabled again.
    void disableTable() override { enabled = false; }
    void toggleTickerStrip() override { ++strips; }
    void openBonusWindow() override { ++bonus; }
};

} // namespace mv::test
