// Any sit-down reply "b:" (and so any list after a refusal) through the lobby.
#include "client/game/jackpot_keys.h"
#include "fuzz/fuzz_client.h"
#include "tests/support/lobby_fakes.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    mv::fuzz::initFuzzApp(argc, argv);
    // Runs once per process, before the first input, so the lobby code finds the keys set up.
    mv::game::InitJackpotKeys();
    mv::shell::GameTimer::setManual(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mv::fuzz::FuzzClient client;
    mv::lobby::LobbyState state;
    mv::game::TableSession session;
    std::string user = "BUDI";
    // The low bit sets the flag, but the byte also stays in the message: "1" (0x31) gives true and
    // sends "b:1". An empty input gives false and sends "b:".
    bool resume = size > 0 && (data[0] & 1);
    mv::lobby::LobbyController lobby(state, session, client.conn, client.dialogs, user, resume);
    mv::test::FakeLobbyView view;
    view.open = true; // the lobby is showing
    view.selected = 1;
    mv::test::FakeLobbyHost host;
    lobby.setView(&view);
    lobby.setHost(&host);
    // The controller's selection matches the view's, both 1, before the reply arrives.
    lobby.SelectedTable = 1;
    client.dispatcher.handlers().lobby = &lobby;
    std::string text = "b:";
    text.append(reinterpret_cast<const char*>(data), size);
    client.dispatcher.HandleServerMessage(text);
    // One reply may raise up to two boxes; a third aborts.
    if (client.boxes() > 2)
        std::abort();
    return 0;
}
