#pragma once

#include "client/game/paytable.h"
#include "client/game/player_commands.h"
#include "client/game/table_parts.h"
#include "client/game/table_state.h"
#include "client/net/command_sender.h"
#include "client/net/inbound.h"
#include "protocol/replies.h"

namespace mv::game {

// The server's messages that seat the player and carry a round forward.
class RoundMessages final : public net::RoundInbound {
public:
    RoundMessages(TableState& state, Paytable& paytable, net::CommandSender& connection,
                  PlayerCommands& commands);

    void setParts(RoundAnimation* animation, TableLifecycle* life, TableWindowOps* window,
                  TableScreen* screen);

    void RoundJoin(const protocol::Fields& f) override;         // "j"
    void RoundResumeDouble(const protocol::Fields& f) override; // "k"
    void RoundReplay(const protocol::Fields& f) override;       // "pg"
    void StageCards(std::string_view body) override;            // "d:"
    void RoundResult(const protocol::Fields& f) override;       // "e"
    void DoubleCards(const protocol::Fields& f) override;       // "f"
    void DoubleAnswer(const protocol::Fields& f) override;      // "g"
    void CoinInReply(const protocol::Fields& f) override;       // "h"
    void CoinOutReply(const protocol::Fields& f) override;      // "w"

    void LayoutDoubleCards();

    // Card codes separated by '|' into consecutive slots from the first one given.
    static void parseCardList(std::string_view list, TableState& s, int firstSlot);

private:
    void dealStages(int stage, std::function<void()> done);
    void applyResult(const protocol::RoundResult& m);

    TableState& s;
    Paytable& m_paytable;
    net::CommandSender& m_conn;
    PlayerCommands& m_commands;
    RoundAnimation* m_anim = nullptr;
    TableLifecycle* m_life = nullptr;
    TableWindowOps* m_window = nullptr;
    TableScreen* m_screen = nullptr;
};

} // namespace mv::game
