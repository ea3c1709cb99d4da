/*
 * Drives LobbyController through its public calls and through server replies, and checks three
 * outputs: the requests it sends, the state of the fake view and host, and the boxes shown.
 * OpenLobby starts a delay, the tick sends "a:" with the class, and the "a:" reply fills the rows.
 * pick() sends "b:" with the table number and user, and the "b:" reply either starts a game or
 * brings a fresh list. The fixture's table state decides whether a pick is allowed at all.
 */
#include "client/game/jackpot_keys.h"
#include "client/lobby/lobby.h"
#include "client/net/dispatcher.h"
#include "tests/lobby/lobby_records.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/fake_sender.h"
#include "tests/support/lobby_fakes.h"
#include "tests/support/table_session_access.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

using namespace mv;
using namespace mv::lobby;
using test::ShownBox;

namespace {

// The lobby against the dispatcher, without a socket: replies are handed to the dispatcher as
// the connection would hand them, and what the lobby sends is kept.
struct Lobby : ::testing::Test {
    test::FakeDialogs dialogs;
    test::FakeSender conn;
    net::ConnectionEvents events;
    net::Dispatcher dispatcher{events};
    LobbyState state;
    game::TableSession session;
    // Refers into session, so it must stay declared after it.
    game::TableState& table = game::TableSessionAccess::state(session);
    std::string user = "BUDI";
    // SetUp has already built the controller when SeatResumedAfterLogin sets this flag, so the
    // controller has to see later changes to it.
    bool resumeSeat = false;
    std::unique_ptr<LobbyController> lobby;
    test::FakeLobbyView view;
    test::FakeLobbyHost host;

    void SetUp() override {
        game::InitJackpotKeys();
        // In manual mode the tests call the tick themselves, which lets them check that nothing is
        // sent before it. The setting is static and outlasts the fixture, so TearDown has to undo
        // it.
        shell::GameTimer::setManual(true);
        lobby = std::make_unique<LobbyController>(state, session, conn, dialogs, user, resumeSeat);
        lobby->setView(&view);
        lobby->setHost(&host);
        dispatcher.handlers().lobby = lobby.get();
        table.Balance = 50000;
    }
    void TearDown() override { shell::GameTimer::setManual(false); }

    // Taking the messages also empties the sender, so each check sees just what was sent since the
    // previous one.
    std::vector<std::string> sent(size_t = 0) { return conn.take(); }
    void reply(const std::string& text) { dispatcher.HandleServerMessage(text); }
    static std::string list() {
        // Tables 1 and 3 are free and table 2 is taken; the tests below pick by these numbers.
        return test::lobbyRecord(1, "", {1000, 900, 300, 250}, "\x65/") +
               test::lobbyRecord(2, test::seated(1, "RAJA"), {5, 6, 7, 8}, "/") +
               test::lobbyRecord(3, "", {9, 10, 11, 12}, "/\x91");
    }
};

} // namespace

TEST_F(Lobby, FirstOpeningListsTheFirstClass) {
    lobby->OpenLobby("500");
    EXPECT_TRUE(view.open);
    EXPECT_FALSE(host.tableEnabled);
    EXPECT_EQ(view.tab, 0);
    EXPECT_EQ(view.statusText, " Harap tunggu...");
    EXPECT_FALSE(view.frame);
    EXPECT_FALSE(view.tabs);
    EXPECT_TRUE(sent().empty()); // not before the timer
    ASSERT_TRUE(lobby->timerRunning());
    lobby->onTabChangeDelayTick();
    EXPECT_EQ(sent(1), std::vector<std::string>{"a:500"});

    reply("a:" + list());
    ASSERT_EQ(view.rows.size(), 3u);
    EXPECT_EQ(view.statusText, " Credit = 50000");
    EXPECT_TRUE(view.frame);
    EXPECT_TRUE(view.tabs);
    EXPECT_EQ(view.selected, 1);

    // The tab already shown, with rows: nothing is asked.
    lobby->tabChanged(0);
    EXPECT_FALSE(lobby->timerRunning());
    // Another class: asked for 100 ms later, with its tint.
    lobby->tabChanged(2);
    EXPECT_EQ(state.TableClass, "100");
    EXPECT_EQ(view.tint, QColor(192, 250, 192));
    lobby->onTabChangeDelayTick();
    EXPECT_EQ(sent(1), std::vector<std::string>{"a:100"});
}

// The second opening, after "Batal", asks for the list again and can seat the player.
TEST_F(Lobby, EveryOpeningBehavesLikeTheFirst) {
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        // The class is empty only at the first opening; after that the lobby's remembered "500" is
        // passed back in, so all three rounds expect the same request.
        lobby->OpenLobby(state.TableClass.empty() ? "500" : state.TableClass);
        EXPECT_EQ(view.statusText, " Harap tunggu...");
        EXPECT_FALSE(view.frame);
        EXPECT_FALSE(view.tabs);
        EXPECT_TRUE(view.rows.empty());
        ASSERT_TRUE(lobby->timerRunning());
        lobby->onTabChangeDelayTick();
        EXPECT_EQ(sent(1), std::vector<std::string>{"a:500"});
        reply("a:" + list());
        EXPECT_TRUE(view.frame);
        EXPECT_TRUE(view.tabs);
        EXPECT_EQ(view.rows.size(), 3u);
        // The third opening stays open, because the pick after the loop needs a lobby with rows in
        // it.
        if (opening < 3) {
            view.open = false; // "Batal"
            lobby->closed();
            EXPECT_TRUE(host.tableEnabled);
        }
    }
    // No row is chosen here: the list reply itself selected table 1.
    lobby->pick();
    EXPECT_EQ(sent(1), std::vector<std::string>{"b:1;BUDI"});
}

TEST_F(Lobby, NoticeInsteadOfAList) {
    lobby->OpenLobby("25");
    EXPECT_EQ(view.tab, 4);
    // A body of 29 characters is too short to be a list and is shown as a notice, which also
    // closes the lobby.
    reply("a:" + std::string(29, 'n'));
    EXPECT_FALSE(view.open);
    EXPECT_TRUE(host.tableEnabled);
    EXPECT_EQ(dialogs.shown, std::vector<ShownBox>{(ShownBox{QString(29, 'n'), 48, "Info"})});
    // Thirty characters are a list.
    lobby->OpenLobby("25");
    // Exactly 30 characters: one length byte, two for the number, no player, the ';', eight for
    // the jackpots and 18 specials.
    reply("a:" + test::lobbyRecord(9, "", {1, 2, 3, 4}, std::string(18, '/')));
    EXPECT_EQ(view.rows.size(), 1u);
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(Lobby, PickingASeat) {
    lobby->OpenLobby("100");
    // The list is accepted although the timer never ticked and no request went out, so the later
    // checks of sent() see nothing but what pick() sends.
    reply("a:" + list());

    view.selected = 2; // taken
    lobby->pick();
    EXPECT_EQ(dialogs.shown.back(),
              (ShownBox{"Meja sedang ditempati pemain lain, silakan pilih meja yang lain", 64,
                        "Meja Ada Pemain"}));
    EXPECT_TRUE(sent().empty());

    view.selected = 3;
    lobby->pick();
    EXPECT_EQ(sent(1), std::vector<std::string>{"b:3;BUDI"});
    EXPECT_TRUE(table.InputLocked);
    EXPECT_FALSE(host.pilihMeja);
    EXPECT_FALSE(view.frame);
    EXPECT_EQ(view.statusText, " Sedang proses masuk meja 3");

    // The '1' grants the seat and the rest, "12", becomes the status number. The table value comes
    // from the class the lobby was opened with.
    reply("b:112");
    EXPECT_EQ(host.games, 1);
    EXPECT_FALSE(view.open);
    EXPECT_TRUE(host.tableEnabled);
    EXPECT_TRUE(host.pilihMeja);
    EXPECT_FALSE(table.InputLocked);
    EXPECT_EQ(table.TableValue, "100");
    EXPECT_EQ(table.MaxStageBet, 50);
    EXPECT_EQ(table.StatusNumber, "12");
    EXPECT_EQ(lobby->chosenTable().number, "3");
    // Jackpots count from 1, so index 4 is the last of the values 9, 10, 11, 12 listed for table
    // 3.
    EXPECT_EQ(lobby->chosenTable().jackpots[4], 12);
}

TEST_F(Lobby, RefusedSeatShowsTheFreshList) {
    lobby->OpenLobby("100");
    reply("a:" + list());
    view.selected = 3;
    lobby->pick();
    // Discards the seat request so that the next check starts empty.
    sent(1);
    // Someone took table 3 meanwhile.
    reply("b:0x" + test::lobbyRecord(1, "", {1, 2, 3, 4}, "/") +
          test::lobbyRecord(2, test::seated(1, "RAJA"), {5, 6, 7, 8}, "/") +
          test::lobbyRecord(3, test::seated(2, "DEWI"), {9, 10, 11, 12}, "/"));
    EXPECT_EQ(host.games, 0);
    // The refusal carries a whole list behind "0x", and the rows are replaced from it. The box
    // appears because the wanted table now has a player in that new list.
    EXPECT_EQ(view.rows[2].Player, "DEWI");
    EXPECT_EQ(dialogs.shown.back().title, "Meja Ada Pemain");
    EXPECT_TRUE(host.pilihMeja);
    EXPECT_FALSE(table.InputLocked);

    // Still free after the refusal: no box, the lobby stays usable.
    const size_t boxes = dialogs.shown.size();
    view.selected = 1;
    lobby->pick();
    sent(1);
    reply("b:0x" + list());
    EXPECT_EQ(dialogs.shown.size(), boxes);
    EXPECT_TRUE(view.open);
    EXPECT_TRUE(view.frame);
}

TEST_F(Lobby, NothingToPlayWith) {
    table.Balance = 0;
    table.Credit = 0;
    lobby->OpenLobby("100");
    reply("a:" + list());
    EXPECT_EQ(view.statusText, " Tidak ada deposit!");
    EXPECT_FALSE(view.select);
    lobby->pick();
    EXPECT_EQ(dialogs.shown.back(), (ShownBox{" Tidak ada deposit!", 64, "Isi Coin"}));

    // Credit left at the current table.
    table.Credit = 10;
    // With credit left and a table number set, the same pick closes the lobby and shows a
    // different box.
    table.TableNumber = "44";
    lobby->pick();
    EXPECT_FALSE(view.open);
    EXPECT_EQ(dialogs.shown.back(),
              (ShownBox{"Credit masih ada, cancel credit terlebih dahulu", 64, "Gantung Coin"}));
    EXPECT_TRUE(sent().empty());
}

// The lobby is never opened here: a granted seat alone starts the game, moves the pending bet of
// 20 into the first stage and clears it, so that it cannot be placed twice.
TEST_F(Lobby, SeatResumedAfterLogin) {
    resumeSeat = true;
    state.TableClass = "500";
    state.PendingStageBet = 20;
    reply("b:107");
    EXPECT_EQ(host.games, 1);
    EXPECT_EQ(table.StageBet[1], 20);
    EXPECT_EQ(table.Round, game::RoundPhase::Betting);
    EXPECT_EQ(state.PendingStageBet, 0);
    EXPECT_EQ(table.TableValue, "500");
    EXPECT_EQ(table.StatusNumber, "07");
}

TEST_F(Lobby, RightClickAsksForSpecialResults) {
    lobby->OpenLobby("500");
    reply("a:" + list());
    view.selected = 3;
    lobby->rightClick();
    EXPECT_EQ(sent(1), std::vector<std::string>{"c:3"});
}

TEST_F(Lobby, ListsOverwriteAndNeverShortenTheEntries) {
    lobby->OpenLobby("500");
    reply("a:" + list());
    // The one record is 13 characters long, which alone would be read as a notice; 20 zero bytes
    // bring the body to 33. The first zero is a record length of 0 and ends the list, so entry 0
    // is overwritten and entries 1 and 2 keep their old contents.
    reply("a:" + test::lobbyRecord(8, "", {1, 1, 1, 1}, "/") + std::string(20, '\0'));
    EXPECT_EQ(lobby->tableList().size(), 3u);
    EXPECT_EQ(lobby->tableList()[0].Number, "8");
    EXPECT_EQ(lobby->tableList()[2].Number, "3");
}
