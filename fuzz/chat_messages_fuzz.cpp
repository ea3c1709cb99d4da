// A run of "ma", "s" and "lc" messages, or any text, through the dispatcher into the chat, with
// the player's own lines in between: every piece a received line adds stays one bounded line,
// the send switch follows the messages and sending stops at the unanswered lines' limit.
#include "client/chat/chat.h"
#include "client/text/ansi.h"
#include "fuzz/fuzz_client.h"
#include "protocol/message.h"
#include "tests/support/recording_table_hold.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace mv;

struct ChatRecorder final : chat::ChatView {
    std::vector<QString> pieces;
    QString op = QString::fromLatin1(chat::kNoOperator);
    QString typed;
    bool sendOn = true, shown = false;
    void appendPiece(const QString& text, const QColor&) override { pieces.push_back(text); }
    QString operatorName() const override { return op; }
    void setOperatorName(const QString& name) override { op = name; }
    QString message() const override { return typed; }
    void clearMessage() override { typed.clear(); }
    void setSendEnabled(bool enabled) override { sendOn = enabled; }
    bool sendEnabled() const { return sendOn; }
    void stopPolling() override {}
    void showChat() override { shown = true; }
    bool chatVisible() const override { return shown; }
    void bringToFront() override {}
};

// A piece of a received line: an optional leading line break, then nothing that breaks or
// rewrites the line.
bool oneBoundedLine(const QString& piece) {
    if (piece.size() > chat::kShownLineLimit + 4)
        return false;
    for (qsizetype i = piece.startsWith(QLatin1Char('\n')) ? 1 : 0; i < piece.size(); ++i) {
        const char16_t c = piece[i].unicode();
        if (c < 32 || c == 127 || c == 0x2028 || c == 0x2029)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::initFuzzApp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    fuzz::FuzzClient client;
    std::string user = "BUDI";
    const bool autoShow = (data[0] & 1) != 0;
    ChatRecorder view;
    int tableDisabled = 0;
    chat::ChatController chat(client.conn, user, autoShow);
    chat.setViewFactory([&] { return &view; });
    test::RecordingTableHold table([&](bool e) { tableDisabled += e ? 0 : 1; });
    chat.setTableHold(&table);
    client.dispatcher.handlers().chat = &chat;

    // The messages are separated by 0xff bytes; each one's first byte picks its head, or that
    // the player sends its text instead.
    static const char* const heads[] = {"ma:", "s:", "lc:", "", "s:", "lc:", "send", "s:"};
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t from = 0;
    int messages = 0;
    while (from <= input.size() && messages++ < 64) {
        size_t end = input.find('\xff', from);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view part = input.substr(from, end - from);
        from = end + 1;
        if (part.empty())
            continue;
        const std::string_view head = heads[static_cast<uint8_t>(part[0]) & 7];
        const std::string_view body = part.substr(1);

        const bool wasOn = view.sendOn;
        const int unansweredBefore = chat.UnansweredLines;
        const size_t piecesBefore = view.pieces.size();
        if (head == "send") {
            // As the window allows it: only while "Kirim" is enabled.
            if (!chat.loaded() || !view.sendOn)
                continue;
            view.typed = text::fromAnsi(body);
            chat.send();
            // "lc" may let the player send past the limit; each line there stops the sending
            // again.
            if (chat.UnansweredLines >= chat::kUnansweredLimit && view.sendOn)
                std::abort();
            continue;
        }
        std::string text(head);
        text.append(body);
        const bool shownBefore = view.shown;
        client.dispatcher.HandleServerMessage(text);
        const protocol::SplitText split = protocol::SplitMessage(text);
        if (head == "s:") {
            // Enabled and counted afresh, each piece one bounded line; up by itself only
            // without a second field and in automatic mode.
            if (!view.sendOn || chat.UnansweredLines != 0)
                std::abort();
            const size_t added = view.pieces.size() - piecesBefore;
            if (added != (split.fields[1].find('>') == std::string_view::npos ? 1u : 2u))
                std::abort();
            for (size_t i = piecesBefore; i < view.pieces.size(); ++i)
                if (!oneBoundedLine(view.pieces[i]))
                    std::abort();
            if (!shownBefore && view.shown != (split.fields[2].empty() && autoShow))
                std::abort();
        } else if (head == "lc:") {
            const std::string_view v = split.fields[1];
            const bool want = v == "1" ? true : v == "0" ? false : wasOn;
            if (view.sendOn != want || chat.UnansweredLines != unansweredBefore)
                std::abort();
        } else if (head == "ma:") {
            if (view.op != text::fromAnsi(split.fields[1]))
                std::abort();
        }
        if (head != "s:" && view.pieces.size() != piecesBefore && head != "")
            std::abort(); // only a received line adds to the conversation
    }
    if (tableDisabled > 0 && !view.shown)
        std::abort(); // the table is only disabled for a chat that is up
    return 0;
}
