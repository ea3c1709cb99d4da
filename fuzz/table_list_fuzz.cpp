// Any lobby list body through the grammar and the specials column.
#include "client/game/jackpot_keys.h"
#include "client/lobby/table_list.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool keys = (mv::game::InitJackpotKeys(), true);
    (void)keys;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    std::vector<mv::lobby::TableEntry> entries;
    mv::lobby::parseTableList(body, entries);
    if (entries.size() > size / 12 + 1)
        std::abort(); // every record takes at least 12 bytes
    for (const auto& e : entries) {
        const std::string column = mv::lobby::specialsColumn(e.Specials);
        size_t covered = 0;
        for (const auto& run : mv::lobby::specialsColourRuns(column))
            covered += run.length;
        if (covered != column.size())
            std::abort();
    }
    return 0;
}
