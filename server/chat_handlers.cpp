// The player's chat with the operator: a person at the server's console, or the bot.
#include "protocol/replies.h"
#include "server/chat_bot.h"
#include "server/handler_support.h"
#include "server/handlers.h"

namespace mv::server::handlers {

namespace {
// A notice, without a sender.
constexpr const char* kTooFast = "Pesan terlalu cepat. Tunggu sebentar, lalu kirim lagi.";
} // namespace

void OperatorName(Context& cx, Session& s, const protocol::OperatorNameRequest&) {
    cx.send(s, protocol::encode(protocol::OperatorNameReply{.name = cx.operatorName()}));
}

void ChatLine(Context& cx, Session& s, const protocol::ChatLineRequest& q) {
    const std::optional<Account> a = cx.store.accountById(s.account);
    // A line speaks for the player logged in on the session, never for the name it carries.
    if (!a || !sameName(trimmed(q.user), a->name))
        return;
    // The operator field is whatever the window shows.
    const std::string text = chatText(q.text, kChatLineMost);
    if (trimmed(text).empty())
        return;
    // Each line costs a write or two and a line on the operator's console: a flood is dropped
    // unseen, and the player hears of it once.
    switch (cx.allowChatLine(a->id)) {
    case ChatLimiter::Verdict::Take: break;
    case ChatLimiter::Verdict::Drop: return;
    case ChatLimiter::Verdict::DropAndTell:
        cx.send(s, protocol::encode(protocol::ChatLineReply{.line = kTooFast}));
        return;
    }
    if (!cx.store.addChatLine(a->id, a->name, text))
        return;
    if (cx.operatorLines.attended()) {
        cx.operatorLines.send(a->name + "> " + text);
        return;
    }
    const std::string answer = chatBotAnswer(a->name, text);
    cx.store.addChatLine(a->id, cx.operatorName(), answer);
    cx.send(s, protocol::encode(protocol::ChatLineReply{.line = cx.operatorName() + ">" + answer}));
}

} // namespace mv::server::handlers
