// Any "d:", "e", "j", "k" or "pg" for a seated player; the deal runs to its end.
#include "client/game/table_game.h"
#include "fuzz/fuzz_client.h"
#include "tests/support/table_fakes.h"
#include "tests/support/table_session_access.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    mv::fuzz::initFuzzApp(argc, argv);
    // With the timers manual, the deal advances only through the tick calls in the loops below.
    mv::shell::GameTimer::setManual(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte chooses the stage and the message head, so an empty input has nothing to run.
    if (size < 1)
        return 0;
    static const char* const heads[] = {"d:", "e:", "j:", "k:", "pg:"};
    mv::fuzz::FuzzClient client;
    mv::game::TableSession session;
    mv::game::TableState& s = mv::game::TableSessionAccess::state(session);
    mv::game::Paytable paytable;
    mv::settings::PlayerOptions options;
    std::string user = "BUDI";
    bool resumeSeat = false;
    mv::game::TableGame game(session, paytable, options, client.conn, client.dialogs, user,
                             resumeSeat);
    mv::test::FakeTableOps ops;
    mv::test::FakeTableScreen screen;
    mv::test::FakeTableInput input;
    game.attach(&ops, &screen, &input);
    client.dispatcher.handlers().round = &game.messages;

    // A round under way at stage (first byte), then the message.
    s.TableValue = "100";
    s.MaxStageBet = 50;
    s.Credit = 1000;
    s.AtTable = s.TableActive = true;
    // The high four bits give a stage from 1 to 4: for 0x72, 7 % 4 is 3, so stage 4. The same byte
    // as a whole picks the head, 114 % 5 = 4, which is "pg:".
    s.Stage = static_cast<uint8_t>(1 + (data[0] >> 4) % 4);
    s.StageBet = {0, 50, 50, 50, 50};
    std::string text = heads[data[0] % 5];
    text.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    client.dispatcher.HandleServerMessage(text);

    auto& a = game.animator;
    // Both ticks are called on each pass while either timer runs. The cap ends the loop even if
    // one keeps running, and reaching it is not itself a failure.
    for (int i = 0; i < 200 && (a.waitRunning() || a.dealRunning()); ++i) {
        a.onStageCardsWaitTick();
        a.onCardDealTick();
    }
    // Payout steps come after the deal loop and blinking after them, each with its own cap.
    for (int i = 0; i < 70000 && a.transferRunning(); ++i)
        a.onPayoutStepTick();
    for (int i = 0; i < 40 && a.blinkRunning(); ++i)
        a.onBlinkTick();
    // Whatever came, the state stays inside its fields' ranges.
    if (s.HandCode > 10 || s.Stage > 5 || s.DimSlots[1] > 7 || s.DimSlots[2] > 7)
        std::abort();
    for (uint8_t c : s.Cards) {
        if (c > 54)
            std::abort();
    }
    // A box's cell may be -1 as well as 0 to 54, so the check has a lower bound too.
    for (const auto& b : ops.boxes) {
        if (b.cell < -1 || b.cell > 54)
            std::abort();
    }
    return 0;
}
