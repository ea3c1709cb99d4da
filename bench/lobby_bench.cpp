// Parsing a lobby list of 120 tables against a bare scan of the same bytes.
#include "bench/ratio.h"
#include "client/game/jackpot_keys.h"
#include "client/lobby/table_list.h"

#include <string>

namespace {

// Varies the rows so that the parser meets filled and empty fields: every third has a player,
// every fourth longer specials, and row 12 both. Jackpots are filled from index 1; row 1 gets 1007
// to 1010.
std::string list120() {
    std::string body;
    for (int i = 1; i <= 120; ++i) {
        const std::string player = i % 3 == 0 ? "PEMAIN" + std::to_string(i) : std::string();
        mv::protocol::TableRecord r{.number = static_cast<uint16_t>(i),
                                    .playerStatus = 1,
                                    .player = player,
                                    .specials = i % 4 == 0 ? "\x65\x71/\x91" : "/"};
        for (size_t k = 1; k <= 4; ++k)
            r.jackpots[k] = 1000 + i * 7 + static_cast<int>(k) - 1;
        body += mv::protocol::encodeTableRecord(r);
    }
    return body;
}

// Built once before main, so neither benchmark times the encoding and both read the same bytes.
const std::string kList = list120();

void BM_Lobby_Parse(benchmark::State& state) {
    // Kept outside the loop so that its cost is not measured.
    mv::game::InitJackpotKeys();
    mv::protocol::TableList list;
    for (auto _ : state) {
        list.parse(kList);
        benchmark::DoNotOptimize(list);
    }
    // Checked after timing, so a parser that drops rows cannot pass as a fast one.
    if (list.size() != 120)
        state.SkipWithError("list not parsed");
}
BENCHMARK(BM_Lobby_Parse);

void BM_Lobby_ByteScan(benchmark::State& state) {
    for (auto _ : state) {
        unsigned sum = 0;
        for (unsigned char c : kList)
            sum += c == ';';
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Lobby_ByteScan);

} // namespace

int main(int argc, char** argv) {
    using mv::bench::Budget;
    return mv::bench::runWithBudgets(
        argc, argv, {{"BM_Lobby_Parse", "BM_Lobby_ByteScan", Budget::AtMost, 5.0}});
}
