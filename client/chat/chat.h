#pragma once

#include "client/net/command_sender.h"
#include "client/net/inbound.h"
#include "client/shell/table_hold.h"

#include <QColor>
#include <QString>
#include <functional>
#include <string>

namespace mv::chat {

// The chat window's controls as the chat logic drives them.
class ChatView {
public:
    virtual ~ChatView() = default;
    // Appends a bold piece of text in the colour at the end of the conversation.
    virtual void appendPiece(const QString& text, const QColor& colour) = 0;
    virtual QString operatorName() const = 0;
    virtual void setOperatorName(const QString& name) = 0;
    virtual QString message() const = 0;
    virtual void clearMessage() = 0;
    virtual void setSendEnabled(bool enabled) = 0;
    virtual void stopPolling() = 0;
    // Shown modeless over the table, restored if minimised, the message box focused.
    virtual void showChat() = 0;
    virtual bool chatVisible() const = 0;
    virtual void bringToFront() = 0;
};

// The conversation's colours.
inline const QColor kOwnName(0, 113, 37);
inline const QColor kOwnText(0, 0, 0);
inline const QColor kSender(255, 0, 0);
inline const QColor kReceived(0, 0, 255);
inline const QColor kNotice(109, 109, 109); // grey text
inline const QColor kWaiting(0, 0, 255);

// The operator's name before the server has named one.
inline constexpr const char* kNoOperator = "-";
// Lines sent without an answer before the send button waits for one.
inline constexpr int kUnansweredLimit = 10;
// The most of one received line the conversation shows.
inline constexpr qsizetype kShownLineLimit = 1000;

// The server's text as the conversation shows it: control characters as visible symbols, so
// a line stays one line, and a line cut to a length a reader can take in.
QString shownText(std::string_view bytes);

// The chat with the operator: one window for the whole run, loaded on its first use (which
// may be a message while it is hidden) and hidden when closed.
class ChatController final : public net::ChatInbound {
public:
    ChatController(net::CommandSender& connection, const std::string& userName,
                   const bool& autoShow);

    void setViewFactory(std::function<ChatView*()> make) { m_makeView = std::move(make); }
    // The table window is disabled while the chat is shown.
    void setTableHold(shell::TableHold* table) { m_tableHold = table; }

    void open();         // the menu command, and a line arriving in automatic mode
    void send();         // "Kirim", or Enter in the message box
    void pollOperator(); // every 3 s until the operator is known
    void closed();       // the window hid itself
    bool loaded() const { return m_view != nullptr; }
    bool visible() const { return m_view && m_view->chatVisible(); }
    void bringToFront();
    // The operator's name as the window shows it, loading the window if needed.
    QString operatorName();
    int UnansweredLines = 0;

    // The window's load: asks for the operator while none is known.
    void loadedView();

    // net::ChatInbound
    void OperatorName(const protocol::Fields& f) override;
    void ChatLine(const protocol::Fields& f) override;
    void SetSendEnabled(bool enabled) override;

private:
    ChatView* view();

    net::CommandSender& m_conn;
    const std::string& m_userName;
    const bool& m_autoShow;
    std::function<ChatView*()> m_makeView;
    shell::TableHold* m_tableHold = nullptr;
    ChatView* m_view = nullptr;
};

} // namespace mv::chat
