/*
 * Carries the chat with the operator between the window and the server. Handlers that need a
 * window get it from view, which builds it on first need and asks for the operator's name, so an
 * incoming line can create the window without showing it. send counts its lines in UnansweredLines
 * and blocks the button at the limit; ChatLine clears the count and enables the button again.
 * Closing only releases the table window, and the view is kept for the next use.
 */
#include "client/chat/chat.h"

#include "client/text/ansi.h"
#include "protocol/requests.h"

namespace mv::chat {

QString shownText(std::string_view bytes) {
    // One byte past the limit is decoded so that a longer line can be told from one that just
    // fits: 1001 characters are cut, 1000 are not.
    QString text = text::fromAnsi(bytes.substr(0, static_cast<size_t>(kShownLineLimit) + 1));
    const bool cut = text.size() > kShownLineLimit;
    if (cut)
        text.truncate(kShownLineLimit);
    for (QChar& c : text) {
        // Tab (9) becomes U+2409 and a line feed (10) U+240A; 127 lies outside that run and has
        // its own picture.
        if (c.unicode() < 32)
            c = QChar(0x2400 + c.unicode()); // the control pictures
        else if (c.unicode() == 127)
            c = QChar(0x2421);
        else if (c.unicode() >= 0x80 && c.unicode() <= 0x9f)
            c = QChar(QChar::ReplacementCharacter); // a byte the code page leaves undefined
    }
    if (cut)
        text += QChar(0x2026);
    return text;
}

// The name and the setting are held by reference: later changes to them are seen here at once, and
// both must outlive the controller.
ChatController::ChatController(net::CommandSender& connection, const std::string& userName,
                               const bool& autoShow)
    : m_conn(connection), m_userName(userName), m_autoShow(autoShow) {}

ChatView* ChatController::view() {
    if (!m_view && m_makeView) {
        // m_view has to be set first, because loadedView reads it.
        m_view = m_makeView();
        loadedView();
    }
    return m_view;
}

void ChatController::loadedView() {
    if (m_view && m_view->operatorName() == QLatin1String(kNoOperator))
        m_conn.SendToServer(protocol::encode(protocol::OperatorNameRequest{}));
}

void ChatController::open() {
    ChatView* v = view();
    if (!v)
        return;
    if (m_tableHold)
        m_tableHold->setTableWindowEnabled(false);
    v->showChat();
}

void ChatController::closed() {
    if (m_tableHold)
        m_tableHold->setTableWindowEnabled(true);
}

void ChatController::bringToFront() {
    if (visible())
        m_view->bringToFront();
}

QString ChatController::operatorName() {
    ChatView* v = view();
    return v ? v->operatorName() : QString::fromLatin1(kNoOperator);
}

void ChatController::pollOperator() {
    ChatView* v = view();
    if (!v)
        return;
    if (v->operatorName() != QLatin1String(kNoOperator)) {
        v->stopPolling();
        return;
    }
    m_conn.SendToServer(protocol::encode(protocol::OperatorNameRequest{}));
}

void ChatController::send() {
    ChatView* v = view();
    if (!v)
        return;
    const QString text = v->message();
    const QString op = v->operatorName();
    if (text.trimmed().isEmpty() || op.isEmpty())
        return;
    m_conn.SendToServer(
        protocol::encode(protocol::ChatLineRequest{.user = m_userName,
                                                   .op = text::toAnsi(op).toStdString(),
                                                   .text = text::toAnsi(text).toStdString()}));
    // The user name is kept as ANSI bytes: it is sent as it stands and decoded only for display.
    v->appendPiece(QLatin1Char('\n') + text::fromAnsi(m_userName).toLower() + QStringLiteral("> "),
                   kOwnName);
    v->appendPiece(text, kOwnText);
    v->clearMessage();
    // At or above: "lc" may have let the player send again past the limit.
    if (++UnansweredLines >= kUnansweredLimit) {
        v->setSendEnabled(false);
        v->appendPiece(QStringLiteral("\n\nTunggu balasan chat dari ") + op + QLatin1Char('\n'),
                       kWaiting);
    }
}

void ChatController::OperatorName(const protocol::Fields& f) {
    if (ChatView* v = view())
        v->setOperatorName(text::fromAnsi(f[1]));
}

void ChatController::ChatLine(const protocol::Fields& f) {
    ChatView* v = view();
    if (!v)
        return;
    UnansweredLines = 0;
    v->setSendEnabled(true);
    const std::string_view line = f[1];
    const size_t mark = line.find('>');
    if (mark == std::string_view::npos) {
        v->appendPiece(QLatin1Char('\n') + shownText(line), kNotice);
    } else {
        // Only the first ">" splits the line: "A>b > c" gives the sender "A" and the text "b > c".
        v->appendPiece(QLatin1Char('\n') + shownText(line.substr(0, mark)) + QStringLiteral("> "),
                       kSender);
        v->appendPiece(shownText(line.substr(mark + 1)), kReceived);
    }
    if (f[2].empty() && m_autoShow)
        open();
}

void ChatController::SetSendEnabled(bool enabled) {
    // The count of unanswered lines is not reset, so at the limit one more sent line disables the
    // button again.
    if (ChatView* v = view())
        v->setSendEnabled(enabled);
}

} // namespace mv::chat
