#include "client/net/dispatcher.h"

#include "client/shell/ansi.h"

#include <cstdint>

namespace mv::net {

namespace {

constexpr char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Case-insensitive test of the first characters of text against a lower-case prefix.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (lower(text[i]) != prefix[i])
            return false;
    }
    return true;
}

// Heads of up to four characters packed into one number, lower-cased, for a switch.
constexpr uint32_t key(std::string_view head) {
    uint32_t k = 0;
    for (char c : head)
        k = k << 8 | static_cast<unsigned char>(lower(c));
    return k;
}

QString upperFirst(std::string_view text) {
    QString s = shell::fromAnsi(text);
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

} // namespace

Dispatcher::Dispatcher(frmTemp& connection, shell::Dialogs& dialogs)
    : m_conn(connection), m_dialogs(dialogs) {
    m_handlers.connection = &connection;
}

void Dispatcher::HandleServerMessage(std::string_view text) {
    // Raw heads: their bodies are read by position or by their own grammar, never split here.
    if (text.size() >= 2 && text[1] == ':') {
        switch (lower(text[0])) {
        case 'a':
            if (m_handlers.lobby)
                m_handlers.lobby->TableList(text);
            return;
        case 'b':
            if (m_handlers.lobby)
                m_handlers.lobby->SeatReply(text);
            return;
        case 'c':
            if (m_handlers.specialResults)
                m_handlers.specialResults->SpecialResults(text);
            return;
        case 'd':
            if (m_handlers.round)
                m_handlers.round->StageCards(text.substr(2));
            return;
        default: break;
        }
    }
    if (startsWithNoCase(text, "his:")) {
        if (m_handlers.history)
            m_handlers.history->GameHistory(text.substr(4));
        return;
    }

    SplitText msg = SplitMessage(text);
    if (msg.head.empty() || msg.head.size() > 3)
        return;
    Fields& f = msg.fields;
    const InboundHandlers& h = m_handlers;

    // Each handler is passed only the fields it takes.
    auto take = [&f](int n) -> const Fields& {
        f.limitTo(n);
        return f;
    };

    switch (key(msg.head)) {
    case key("tbc"):
        if (h.bonus)
            h.bonus->BonusTransferReply(take(3));
        break;
    case key("bnc"):
        if (h.bonus)
            h.bonus->BonusBalance(take(1));
        break;
    case key("ma"):
        if (h.chat)
            h.chat->OperatorName(take(1));
        break;
    case key("w"):
        if (h.round)
            h.round->CoinOutReply(take(2));
        break;
    case key("y"): break; // heartbeat answer
    case key("wg"):
        if (h.connection)
            h.connection->GantungTimeout();
        break;
    case key("rb"):
        if (h.account)
            h.account->RegistrationReply(take(2));
        break;
    case key("rx"):
        if (h.account)
            h.account->ResetReply(take(2));
        break;
    case key("e"):
        if (h.round)
            h.round->RoundResult(take(17));
        break;
    case key("f"):
        if (h.round)
            h.round->DoubleCards(take(1));
        break;
    case key("g"):
        if (h.round)
            h.round->DoubleAnswer(take(3));
        break;
    case key("h"):
        if (h.round)
            h.round->CoinInReply(take(2));
        break;
    case key("i"):
        if (h.login)
            h.login->LoginReply(take(11));
        break;
    case key("j"):
        if (h.round)
            h.round->RoundJoin(take(16));
        break;
    case key("pg"):
        if (h.round)
            h.round->RoundReplay(take(24));
        break;
    case key("k"):
        if (h.round)
            h.round->RoundResumeDouble(take(18));
        break;
    case key("l"):
        if (h.account)
            h.account->PasswordChangeReply(take(1));
        break;
    case key("m"):
        if (h.connection)
            h.connection->LogoutReply(take(2));
        break;
    case key("o"):
        if (h.bank)
            h.bank->BankHistory(take(4));
        break;
    case key("p"):
    case key("q"):
        if (h.bank)
            h.bank->BankReply(take(3));
        break;
    case key("r"):
        if (h.bank)
            h.bank->BalanceNotice(take(3));
        break;
    case key("s"):
        if (h.chat)
            h.chat->ChatLine(take(2));
        break;
    case key("t"):
        if (h.ticker)
            h.ticker->Ticker(take(1));
        break;
    case key("u"): ServerNotice(take(2)); break;
    case key("au"):
        if (h.update)
            h.update->UpdateNotice(take(3));
        break;
    case key("lc"): ChatSwitch(take(1)); break;
    case key("kd"): break; // accepted; nothing to do
    default: break;
    }
}

void Dispatcher::ServerNotice(const Fields& f) {
    const std::string_view kind = f[2];
    if (kind.empty()) {
        m_dialogs.MsgBoxKu(shell::fromAnsi(f[1]), shell::box::Information, QString());
    } else if (kind == "1") {
        m_dialogs.MsgBoxKu(upperFirst(f[1]), shell::box::Exclamation, QString());
    } else if (kind == "2") {
        m_conn.stopTimers();
        m_conn.IsClosing = true;
        m_conn.closeSocket();
        m_dialogs.MsgBoxKu(upperFirst(f[1]), shell::box::Exclamation, QStringLiteral("PERHATIAN"));
        m_conn.endProgram();
    }
}

void Dispatcher::ChatSwitch(const Fields& f) {
    if (!m_handlers.chat)
        return;
    if (f[1] == "0")
        m_handlers.chat->SetSendEnabled(false);
    else if (f[1] == "1")
        m_handlers.chat->SetSendEnabled(true);
}

} // namespace mv::net
