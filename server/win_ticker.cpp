#include "server/win_ticker.h"

#include "server/handler_support.h"

#include <array>

namespace mv::server {

namespace {

std::string upperWords(std::string_view text) {
    // Blank-separated, in capitals, with one blank before and after each word.
    std::string out = " ";
    for (const char c : text) {
        if (c == ' ') {
            if (out.back() != ' ')
                out.push_back(' ');
            continue;
        }
        out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    if (out.back() != ' ')
        out.push_back(' ');
    return out;
}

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
    // Accounts made before such names were refused must not tell a win that is not theirs.
    if (out.empty() || !tickerWordIn(out).empty())
        return "PEMAIN";
    return out;
}

std::string_view rankName(int rank) {
    static constexpr std::array<std::string_view, 14> kRanks = {"",  "A", "2", "3",  "4", "5", "6",
                                                                "7", "8", "9", "10", "J", "Q", "K"};
    return rank >= 1 && rank <= 13 ? kRanks[static_cast<size_t>(rank)] : "";
}

} // namespace

std::string_view tickerWordIn(std::string_view name) {
    const std::string words = upperWords(name);
    for (const std::string_view w : ticker_words::kAll) {
        if (words.find(" " + std::string(w) + " ") != std::string::npos)
            return w;
    }
    return {};
}

std::optional<std::string> winTicker(int table, std::string_view player, const Round& r) {
    using namespace ticker_words;
    std::string what;
    if (r.row >= 1 && r.row <= 4) {
        const std::string hand(kHands[static_cast<size_t>(r.row)]);
        // A pure hand takes the jackpot on the full bet and is paid double on less.
        if (r.jackpotWon > 0)
            what = std::string(kJackpot) + " " + hand;
        else if (r.doublePay)
            what = hand + " " + std::string(kPure);
        else
            what = hand;
    } else if (r.colokanHit) {
        what = std::string(kColokan) + " " + std::string(rankName(r.colokan));
    } else {
        return std::nullopt;
    }
    // With the name cut short every part is bounded, and the whole stays within kTickerMost.
    return std::string(kTable) + " " + protocol::number(table) + " " + tickerName(player) + " " +
           std::string(kWon) + " " + what + " " + protocol::number(r.creditAfter - r.creditBefore);
}

} // namespace mv::server
