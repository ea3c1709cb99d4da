#pragma once

#include "client/game/music_queue.h"
#include "client/game/player_commands.h"
#include "client/game/round_animator.h"
#include "client/game/round_messages.h"
#include "client/game/table_life.h"
#include "client/game/table_session.h"
#include "client/settings/settings_file.h"

namespace mv::game {

// The game at the table: commands, round messages, reveal and payout, the win music and the
// table's life, wired to each other. The table window supplies the drawing and the window
// operations.
class TableGame {
public:
    TableGame(TableSession& session, Paytable& paytable, settings::PlayerOptions& options,
              net::CommandSender& connection, shell::Dialogs& dialogs, const std::string& userName,
              bool& resumeSeat);

    void attach(TableWindowOps* window, TableScreen* screen, TableInput* input);
    // What the player's settings change at the table: the card style and the deal speed.
    settings::SettingsEffects settingsEffects();
    // The connection is gone: nothing of the game moves on or sends until the table is given
    // its state again. The win music stops with it.
    void halt();
    // After halt(): the seat and the round as at the start of the run, the table readied.
    void forgetSeat();

    PlayerCommands commands;
    RoundAnimator animator;
    RoundMessages messages;
    MusicQueue music;
    TableLife life;

private:
    TableSession& m_session;
};

} // namespace mv::game
