#pragma once

#include "client/game/table_game.h"
#include "client/net/dispatcher.h"
#include "client/shell/game_timer.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

namespace mv::test {

// The table window, as far as the game logic can see it.
struct FakeTableOps final : game::TableWindowOps {
    struct Box {
        int cell = -1;
        int brightness = 0;
        bool visible = false;
    };
    std::array<Box, 7> boxes;
    bool logo = true, star = true, jackpotIcon = false, highlight = false, enabled = true;
    bool chat = false;
    std::string guess;
    int shown = 0, settingsLoads = 0, cursor = 0, doubleLayouts = 0, spinDisplays = 0;
    int bonusWindows = 0, musicClosed = 0, layouts = 0;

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
        boxes.at(static_cast<size_t>(slot)) = {cell, brightness, visible};
    }
    void setCardBoxVisible(int slot, bool v) override { boxes.at(static_cast<size_t>(slot)).visible = v; }
    void layoutCardBoxes() override { ++layouts; }
    void layoutDoubleCards() override { ++doubleLayouts; }
    void showGuess(const std::string& g) override { guess = g; }
    void startSpinDisplay() override { ++spinDisplays; }
    void hideHighlightBar() override { highlight = false; }
    void openBonusWindow() override { ++bonusWindows; }
    void closeMusic() override { ++musicClosed; }

    // The cells shown in boxes 0..6, -1 for a hidden box.
    std::vector<int> visibleCells() const {
        std::vector<int> v;
        for (const Box& b : boxes)
            v.push_back(b.visible ? b.cell : -1);
        return v;
    }
};

struct FakeTableScreen final : game::TableScreen {
    int redraws = 0, clears = 0, creditDraws = 0, rowWins = 0, jackpotRows = 0;
    std::vector<std::pair<int, bool>> winRows;
    int highlights = 0;
    void RedrawTable() override { ++redraws; }
    void clearAndRedraw() override { ++clears; }
    void DrawStatusAndCredit() override { ++creditDraws; }
    void DrawStageBets() override {}
    void DrawCredit() override { ++creditDraws; }
    void DrawJackpotValue(int, int) override {}
    void DrawColokanBox(int, bool) override {}
    void DrawRowWin(int, int) override { ++rowWins; }
    void DrawWinRow(int row, bool off) override { winRows.emplace_back(row, off); }
    void DrawJPHighLite() override { ++highlights; }
    void DrawJackpotRows() override { ++jackpotRows; }
};

struct FakeTableInput final : game::TableInput {
    bool chat = false, enabled = true;
    int strips = 0, bonus = 0;
    bool chatVisible() const override { return chat; }
    bool tableEnabled() const override { return enabled; }
    void disableTable() override { enabled = false; }
    void toggleTickerStrip() override { ++strips; }
    void openBonusWindow() override { ++bonus; }
};

// Counts the messages handled, so a test can wait for the one it sent.
struct CountingSink final : net::MessageSink {
    net::Dispatcher* dispatcher = nullptr;
    int handled = 0;
    void HandleServerMessage(std::string_view text) override {
        dispatcher->HandleServerMessage(text);
        ++handled;
    }
};

// A seated player against a scripted server, with the table's timers in manual mode.
struct TableRig : ::testing::Test {
    ScriptedPeer peer;
    FakeDialogs dialogs;
    FakeAppExit appExit;
    std::unique_ptr<net::frmTemp> conn;
    std::unique_ptr<net::Dispatcher> dispatcher;
    CountingSink sink;
    game::TableState s;
    game::Paytable paytable;
    shell::PlayerOptions options;
    std::string user = "BUDI";
    bool resumeSeat = false;
    std::unique_ptr<game::TableGame> game;
    FakeTableOps ops;
    FakeTableScreen screen;
    FakeTableInput input;
    game::ChosenTable chosen{"77", {0, 900, 800, 700, 600}};

    void SetUp() override;
    void TearDown() override { shell::GameTimer::setManual(false); }

    // Sits down at a table of the given value with some credit, as the seat reply does.
    void seat(const std::string& value, int32_t credit, int32_t balance = 50000);
    // The server sends a message; returns once the client has handled it.
    void deliver(const std::string& text);
    // What the client sent since the last call.
    std::vector<std::string> sent(size_t atLeast = 0);
    // Runs the reveal's timers until the deal stops or waits for the server.
    void runDeal();
    // Runs the payout until it stops (decision phase or round end); at most n ticks.
    void runPayout(int n = 100000);
    // Runs the post-round pause to its end.
    void runPause();

    game::RoundAnimator& anim() { return game->animator; }
    game::PlayerCommands& cmd() { return game->commands; }

    // "d:" for a stage: four jackpots, the cards, the stage character.
    static std::string stageCards(int stage, const std::string& cards,
                                  std::array<int, 4> jackpots = {900, 800, 700, 600});
};

} // namespace mv::test
