#include "server/win_ticker.h"

#include "server/handler_support.h"

#include <array>

namespace mv::server {

namespace {

// The player's name as one word of the text: no ';' to split the message, nothing that is not
// shown, capitals as the marquee shows it.
std::string tickerName(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (out.size() == kTickerNameMost)
            break;
        if (c == ';' || !printable(c))
            continue;
        out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return out.empty() ? std::string("PEMAIN") : out;
}

std::string_view rankName(int rank) {
    static constexpr std::array<std::string_view, 14> kRanks = {"",  "A", "2", "3",  "4", "5", "6",
                                                                "7", "8", "9", "10", "J", "Q", "K"};
    return rank >= 1 && rank <= 13 ? kRanks[static_cast<size_t>(rank)] : "";
}

} // namespace

std::optional<std::string> winTicker(int table, std::string_view player, const Round& r) {
    static constexpr std::array<std::string_view, 5> kHands = {"", "ROYAL FLUSH", "5K", "STR FLUSH",
                                                               "4K"};
    std::string what;
    if (r.row >= 1 && r.row <= 4) {
        const std::string_view hand = kHands[static_cast<size_t>(r.row)];
        // A pure hand takes the jackpot on the full bet and is paid double on less.
        if (r.jackpotWon > 0)
            what = "JP " + std::string(hand);
        else if (r.doublePay)
            what = std::string(hand) + " MURNI";
        else
            what = hand;
    } else if (r.colokanHit) {
        what = "COLOKAN " + std::string(rankName(r.colokan));
    } else {
        return std::nullopt;
    }
    // With the name cut short every part is bounded, and the whole stays within kTickerMost.
    return "MEJA " + num(table) + " " + tickerName(player) + " DAPAT " + what + " " +
           num(r.creditAfter - r.creditBefore);
}

} // namespace mv::server
