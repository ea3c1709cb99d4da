#include "server/operator_console.h"

#include "protocol/replies.h"
#include "protocol/update_manifest.h"
#include "server/chat_bot.h"
#include "server/handler_support.h"

#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <utility>

namespace mv::server {

namespace {

// What the operator says goes to the player as one field: a ';' would cut it short.
std::string operatorText(std::string_view text) {
    std::string out = chatText(trimmed(text), kOperatorLineMost);
    std::replace(out.begin(), out.end(), ';', ',');
    return out;
}

// A notice has no sender, and the player's window takes what stands before a '>' for one.
std::string noticeText(std::string text) {
    std::replace(text.begin(), text.end(), '>', '\xbb');
    return text;
}

// The client opens and downloads these: an absolute http(s) address with a host, in printable
// ASCII without blanks, and without ';', which would end its field.
bool updateAddress(std::string_view word) {
    if (word.empty() || std::any_of(word.begin(), word.end(), [](char c) {
            return c == ';' || static_cast<unsigned char>(c) <= ' ' ||
                   static_cast<unsigned char>(c) >= 127;
        }))
        return false;
    const QUrl url = QUrl::fromEncoded(QByteArray(word.data(), static_cast<qsizetype>(word.size())),
                                       QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// 1 to the most an update may have, in plain decimal digits: no larger program is signed.
bool updateSize(std::string_view word) {
    if (word.empty() || word.size() > 10 || word.front() == '0' ||
        !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return std::stoll(std::string(word)) <= protocol::kUpdateFileMost;
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos)
            break;
        text.remove_prefix(start);
        const size_t end = std::min(text.find(' '), text.size());
        out.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return out;
}

} // namespace

OperatorConsole::Outcome OperatorConsole::announceUpdate(std::string_view args) {
    const auto refused = [](std::string why) { return Outcome{std::move(why), false}; };
    const std::vector<std::string_view> w = words(args);
    if (w.size() != 3)
        return refused("/update wants <download-url> <size> <manual-page-url>");
    for (const std::string_view address : {w[0], w[2]}) {
        if (!updateAddress(address))
            return refused("not an http or https address with a host, in printable ASCII "
                           "without ';' or blanks: " +
                           chatText(address, 60));
    }
    if (!updateSize(w[1]))
        return refused("the size wants 1 to " + std::to_string(protocol::kUpdateFileMost) +
                       " bytes in digits, not " + chatText(w[1], 20));
    const int reached = m_cx.sendToAll(
        protocol::encode(protocol::UpdateReply{.url = w[0], .size = w[1], .page = w[2]}));
    return {"update announced to " + std::to_string(reached) +
            (reached == 1 ? " client" : " clients")};
}

std::optional<OperatorConsole::Addressee> OperatorConsole::addressee(std::string_view line,
                                                                     std::string* note) {
    // "<nick>: <text>" names the player outright.
    if (const size_t colon = line.find(':'); colon != std::string_view::npos && colon <= 21) {
        if (const std::optional<Account> a =
                m_cx.store.accountByName(trimmed(line.substr(0, colon))))
            return Addressee{a->id, a->name, line.substr(colon + 1)};
    }
    // Otherwise the name the line begins with; names may hold blanks, so a line that could
    // begin with more than one player's name goes to none of them. Names are at most 20
    // characters: only the blanks up to there can end one.
    std::optional<Addressee> found;
    std::string names;
    for (size_t end = std::min<size_t>(line.size(), 20); end > 0; --end) {
        if (end < line.size() && line[end] != ' ')
            continue;
        const std::string name = trimmed(line.substr(0, end));
        if (name.empty())
            continue;
        const std::optional<Account> a = m_cx.store.accountByName(name);
        if (!a || (found && found->account == a->id))
            continue;
        names += (names.empty() ? "" : ", ") + a->name;
        if (found) {
            *note = "the line could be for " + names + ": write \"<nick>: <text>\"";
            return std::nullopt;
        }
        found = Addressee{a->id, a->name, line.substr(end)};
    }
    if (!found)
        *note = "no player is named at the start of \"" + std::string(line.substr(0, 40)) + "\"";
    return found;
}

OperatorConsole::Outcome OperatorConsole::run(std::string_view line) {
    // The addresses are taken as typed: a control character in one refuses it rather than
    // being dropped unseen. Only the line's end is let go.
    if (line.starts_with("/update") && (line.size() == 7 || line[7] == ' ' || isControl(line[7]))) {
        while (line.ends_with('\r'))
            line.remove_suffix(1);
        return announceUpdate(line.substr(7));
    }
    std::optional<std::string> note = chatCommand(line);
    const bool done = !note;
    return {std::move(note), done};
}

std::optional<std::string> OperatorConsole::chatCommand(std::string_view line) {
    const std::string whole = chatText(line, kLineMost);
    std::string_view rest = whole;
    if (trimmed(rest).empty())
        return std::nullopt;
    std::string note;
    if (rest.starts_with("/lc ")) {
        const std::string args = trimmed(rest.substr(4));
        const size_t blank = args.rfind(' ');
        const std::string state = blank == std::string::npos ? "" : args.substr(blank + 1);
        if (state != "0" && state != "1")
            return "/lc wants a player and 0 or 1";
        const std::optional<Account> a = m_cx.store.accountByName(trimmed(args.substr(0, blank)));
        if (!a)
            return "no player " + trimmed(args.substr(0, blank));
        if (m_cx.sendToAccount(a->id,
                               protocol::encode(protocol::ChatSwitchReply{.state = state})) == 0)
            return a->name + " is not online";
        return std::nullopt;
    }
    const bool notice = rest.starts_with("/notice ");
    if (notice)
        rest.remove_prefix(8);
    else if (rest.starts_with("/"))
        return "commands: <nick> <text>, /lc <nick> 0|1, /notice <nick> <text>, /update "
               "<download-url> <size> <manual-page-url>";
    const std::optional<Addressee> to = addressee(rest, &note);
    if (!to)
        return note;
    const std::string text = notice ? noticeText(operatorText(to->rest)) : operatorText(to->rest);
    if (text.empty())
        return "nothing to send to " + to->name;
    const std::string said = notice ? text : m_cx.operatorName() + ">" + text;
    if (m_cx.sendToAccount(to->account, protocol::encode(protocol::ChatLineReply{.line = said})) ==
        0)
        return to->name + " is not online";
    m_cx.store.addChatLine(to->account, notice ? std::string() : m_cx.operatorName(), text);
    return std::nullopt;
}

std::vector<std::string> OperatorConsole::feed(std::string_view bytes) {
    std::vector<std::string> notes;
    for (const char c : bytes) {
        if (c != '\n') {
            if (m_partial.size() < kLineMost)
                m_partial.push_back(c);
            else
                m_overlong = true;
            continue;
        }
        if (m_overlong)
            notes.push_back("a line of more than " + std::to_string(kLineMost) +
                            " characters is dropped");
        else if (std::optional<std::string> note = command(m_partial))
            notes.push_back(std::move(*note));
        m_partial.clear();
        m_overlong = false;
    }
    return notes;
}

OperatorConsole::~OperatorConsole() {
    m_cx.operatorLines.remove(m_reader);
}

void OperatorConsole::listen(int in, int out, int err, size_t queueMost) {
    m_fd = in;
    m_out = std::make_unique<ConsoleOutput>(out, queueMost);
    m_err = std::make_unique<ConsoleOutput>(err, queueMost);
    m_reader = m_cx.operatorLines.add([this](std::string_view line) { m_out->write(line); });
    m_notifier = std::make_unique<QSocketNotifier>(in, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { onReadable(); });
}

void OperatorConsole::onReadable() {
    char buffer[4096];
    const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        m_notifier->setEnabled(false);
        m_cx.operatorLines.remove(std::exchange(m_reader, 0));
        m_err->write(m_cx.operatorLines.attended()
                         ? "mvserver: the operator's console has ended; the admin socket's "
                           "watchers have the chat"
                         : "mvserver: the operator's console has ended; the bot answers the "
                           "chat again");
        return;
    }
    for (const std::string& note : feed(std::string_view(buffer, static_cast<size_t>(n))))
        m_err->write("mvserver: " + note);
}

} // namespace mv::server
