#pragma once

#include "server/console_output.h"
#include "server/context.h"

#include <QSocketNotifier>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mv::server {

// A person answering the chat at the server's console. Each player's line is printed as
// "<nick>> <text>"; each line the operator types is one command:
//   <nick> <text>           a chat line to the player, from the operator's name
//   /lc <nick> 0|1          the player's send button off or on
//   /notice <nick> <text>   a notice to the player, without a sender: a '>' in it goes as
//                           the code page's right guillemet (0xBB), or the player's window
//                           would show what stands before it as one
//   /update <download-url> <size> <manual-page-url>
//                           a newer program announced to every connected client, logged in
//                           or not
// A nick may hold blanks: the longest account name the line starts with is the one meant.
class OperatorConsole {
public:
    static constexpr size_t kLineMost = 4096; // a longer line is dropped whole

    explicit OperatorConsole(Context& cx) : m_cx(cx) {}
    ~OperatorConsole();
    OperatorConsole(const OperatorConsole&) = delete;
    OperatorConsole& operator=(const OperatorConsole&) = delete;

    // One line; a note for the operator when it did not go through or to say what an
    // announcement reached, else nothing.
    std::optional<std::string> command(std::string_view line) { return run(line).note; }
    struct Outcome {
        std::optional<std::string> note;
        bool done = true; // false: the line did not go through, and the note says why
    };
    Outcome run(std::string_view line);
    // Bytes as they are read: the whole lines among them are carried out; their notes.
    std::vector<std::string> feed(std::string_view bytes);
    // Takes the operator's lines from the file (standard input) while the event loop runs,
    // printing the players' lines to out (standard output) and the notes to err (standard
    // error), never waiting for either. The chat's bot is quiet until the file ends (and the
    // admin socket has no watcher).
    void listen(int in, int out = 1, int err = 2, size_t queueMost = ConsoleOutput::kQueueMost);

private:
    struct Addressee {
        int64_t account = 0;
        std::string name;
        std::string_view rest;
    };
    std::optional<Addressee> addressee(std::string_view line, std::string* note);
    // The commands other than /update: a note only when the line did not go through.
    std::optional<std::string> chatCommand(std::string_view line);
    void onReadable();
    Outcome announceUpdate(std::string_view args);

    Context& m_cx;
    std::string m_partial;
    bool m_overlong = false;
    int m_fd = -1;
    int m_reader = 0; // while it reads the players' lines
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<ConsoleOutput> m_out;
    std::unique_ptr<ConsoleOutput> m_err;
};

} // namespace mv::server
