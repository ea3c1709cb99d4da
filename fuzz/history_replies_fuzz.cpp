// Any "his:" or "c:" reply, with the history window and the special-result window open: the
// grid and the list stay within their limits and every card code stays a card or nothing.
#include "client/history/history.h"
#include "client/history/specials.h"
#include "fuzz/fuzz_client.h"
#include "protocol/history.h"
#include "tests/support/history_fakes.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // A zone of rules, not of a file: the C library looks the file up at every local time it
    // makes, for all of the history's times, and that was most of an input's time.
    qputenv("TZ", "WIB-7");
    mv::fuzz::initFuzzApp(argc, argv);
    mv::shell::GameTimer::setManual(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    mv::fuzz::FuzzClient client;
    mv::test::FakeHistoryView historyView;
    mv::history::HistoryController history(client.conn);
    history.setViewFactory([&] { return &historyView; });
    mv::test::FakeSpecialsView specialsView;
    mv::test::FakeSpecialsHost host;
    mv::history::SpecialsController specials;
    specials.setHost(&host);
    specials.setViewFactory([&] { return &specialsView; });
    client.dispatcher.handlers().history = &history;
    client.dispatcher.handlers().specialResults = &specials;
    history.open();

    // The first byte picks the reply; the same reply twice, as a second answer would come.
    std::string text = (data[0] & 1) ? "c:" : "his:";
    text.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (int i = 0; i < 2; ++i)
        client.dispatcher.HandleServerMessage(text);
    if (historyView.rows.size() > mv::history::kMaxHistoryRows ||
        specialsView.lines.size() > mv::protocol::kMaxSpecialRecords ||
        specials.SpecialList().size() != specialsView.lines.size())
        std::abort();
    for (int row = 1; row <= historyView.rowCount() && row <= 50; ++row)
        history.selectionChanged(row);
    for (int line = 0; line < specialsView.lineCount() && line < 50; ++line)
        specials.lineSelected(line);
    for (int code : historyView.cards)
        if (code < 0 || code > 255)
            std::abort();
    for (int code : specialsView.cards)
        if (code < 0 || code > 255)
            std::abort();
    return 0;
}
