/*
 * Sets up the chat room window and carries traffic between its widgets and the ChatController held
 * in m_logic. Enter in the message box, the button, closing the dialog and the poll timer all call
 * the controller. It answers through the ChatView overrides, which append coloured text, switch
 * sending on or off and raise the window.
 */
#include "client/forms/frm_chat.h"

#include "client/forms/form_helpers.h"
#include "protocol/game_facts.h"

#include <QGridLayout>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

namespace mv::forms {

frmChat::frmChat(chat::ChatController& logic, platform::KeyInjector& injector, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint),
      m_logic(logic) {
    setObjectName(QStringLiteral("frmChat"));
    setWindowTitle(QStringLiteral("Chat Room"));
    setFont(uiFont(12));

    txtOP = new QLineEdit(QString::fromLatin1(chat::kNoOperator), this);
    txtOP->setObjectName(QStringLiteral("txtOP"));
    txtOP->setReadOnly(true);
    txtOP->setFocusPolicy(Qt::NoFocus);
    txtOP->setMaxLength(150);
    txtOP->setAlignment(Qt::AlignCenter);
    txtOP->setFont(uiFont(12, true));
    txtOP->setStyleSheet(QStringLiteral("background: rgb(192,192,192); color: black;"));

    txtArrived = new QTextEdit(this);
    txtArrived->setObjectName(QStringLiteral("txtArrived"));
    txtArrived->setReadOnly(true);
    txtArrived->setAccessibleName(QStringLiteral("Percakapan"));
    txtArrived->setAcceptRichText(false);
    txtArrived->setFont(uiFont(12));
    // The limit counts paragraphs, so pieces appended without a line break share one. Past it, Qt
    // drops paragraphs from the top.
    txtArrived->document()->setMaximumBlockCount(kKeptLines);
    txtArrived->setStyleSheet(QStringLiteral("QTextEdit { background: white; }"));

    txtMsg = new GuardedLineEdit(account::boxes::ChatMessage, injector, this);
    txtMsg->setObjectName(QStringLiteral("txtMsg"));
    txtMsg->setTypedLimit(protocol::kChatLineMost);
    txtMsg->setAccessibleName(QStringLiteral("Pesan"));
    txtMsg->setFont(uiFont(12));

    Command1 = new QPushButton(QStringLiteral("Kirim"), this);
    // Push buttons in a QDialog are auto-default, so Enter in another widget could click this one.
    // With that off, Enter in the message box acts through enterPressed alone.
    Command1->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(6);
    layout->addWidget(txtOP, 0, 0, 1, 2);
    layout->addWidget(txtArrived, 1, 0, 1, 2);
    layout->addWidget(txtMsg, 2, 0);
    layout->addWidget(Command1, 2, 1);
    txtArrived->setMinimumSize(440, 280);
    setFixedSize(sizeHint());

    // While sending is off the box takes no keys, Enter included.
    connect(txtMsg, &GuardedLineEdit::enterPressed, this, [this] { m_logic.send(); });
    connect(Command1, &QPushButton::clicked, this, [this] { m_logic.send(); });
    connect(this, &QDialog::finished, this, [this] { m_logic.closed(); });

    m_operatorPoll.setInterval(3000);
    connect(&m_operatorPoll, &QTimer::timeout, this, [this] { m_logic.pollOperator(); });
    // Polling runs from construction, shown or hidden; closing the window does not stop it,
    // stopPolling() does.
    m_operatorPoll.start();

    centreOnScreen(this);
}

// No line break is added here: "Ani: " in one colour and "halo\n" in another make one line, and
// the caller ends it.
void frmChat::appendPiece(const QString& text, const QColor& colour) {
    QTextCursor cursor(txtArrived->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    format.setForeground(colour);
    QTextBlockFormat block;
    block.setLeftMargin(5);
    cursor.insertText(text, format);
    cursor.mergeBlockFormat(block);
    txtArrived->verticalScrollBar()->setValue(txtArrived->verticalScrollBar()->maximum());
}

// Only the button is disabled. The box refuses keys instead, because a disabled widget would lose
// the focus.
void frmChat::setSendEnabled(bool enabled) {
    Command1->setEnabled(enabled);
    txtMsg->setKeysAccepted(enabled);
}

void frmChat::showChat() {
    // Masking out just this bit keeps other states, such as maximized. Without it show() would
    // leave a minimized window minimized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    txtMsg->setFocus();
}

// Unlike showChat(), this neither shows a hidden window nor moves the focus to the message box.
void frmChat::bringToFront() {
    raise();
    activateWindow();
}

} // namespace mv::forms
