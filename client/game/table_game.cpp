/*
 * Builds the parts of the table game around one shared TableState and wires them to each other, so
 * that commands, server messages and timers all act on the same seat. The constructor hands over
 * references only; attach() brings the window, screen and input later and must run before a part
 * draws. halt() quiets the parts, and forgetSeat() builds on it to start over.
 */
#include "client/game/table_game.h"

namespace mv::game {

TableGame::TableGame(TableSession& session, Paytable& paytable, settings::PlayerOptions& options,
                     net::CommandSender& connection, shell::Dialogs& dialogs,
                     const std::string& userName, bool& resumeSeat)
    : commands(session.m_state, connection, userName),
      animator(session.m_state, paytable, connection, commands),
      messages(session.m_state, paytable, connection, commands), music(options),
      life(session.m_state, paytable, options, connection, dialogs, commands, animator, music,
           userName, resumeSeat),
      m_session(session) {}

void TableGame::halt() {
    commands.halt();
    animator.halt();
    life.halt();
    music.ListLagu.clear();
    music.close();
}

void TableGame::forgetSeat() {
    halt();
    // Assigned in place: the parts keep their references to this same object.
    m_session.m_state = TableState{};
    m_session.m_state.advance(RoundEvent::Readied);
}

void TableGame::attach(TableWindowOps* window, TableScreen* screen, TableInput* input) {
    commands.setParts(&animator, &life, window, screen, input);
    animator.setParts(&life, window, screen);
    messages.setParts(&animator, &life, window, screen);
    life.setParts(window, screen);
}

settings::SettingsEffects TableGame::settingsEffects() {
    settings::SettingsEffects effects;
    effects.setCardStyle = [this](int style) { life.SetCardStyle(style); };
    effects.setDealInterval = [this](int ms) { animator.setDealInterval(ms); };
    return effects;
}

} // namespace mv::game
