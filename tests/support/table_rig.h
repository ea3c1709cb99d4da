#pragma once

#include "client/account/account_state.h"
#include "client/game/table_game.h"
#include "client/net/dispatcher.h"
#include "client/shell/game_timer.h"
#include "tests/support/connected_client.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/messages.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/table_session_access.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

namespace mv::test {

// A seated player against a scripted server, with the table's timers in manual mode: the game
// tests attach stand-ins for the window, the form tests the table window itself.
struct TableRig : ::testing::Test, ConnectedClient, game::TableChoice {
    game::TableSession session;
    game::TableState& s = game::TableSessionAccess::state(session);
    game::Paytable paytable;
    settings::PlayerOptions options;
    account::AccountState account; // the player: BUDI
    std::unique_ptr<game::TableGame> game;
    game::ChosenTable chosen{"77", {0, 900, 800, 700, 600}};
    game::ChosenTable chosenTable() const override { return chosen; }

    void SetUp() override;
    void TearDown() override { shell::GameTimer::setManual(false); }
    // Gives the game its window: stand-ins, or the table window.
    virtual void attach() = 0;
    // The game at the table, built afresh: no timer or wait left from before.
    void buildGame();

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
};

} // namespace mv::test
