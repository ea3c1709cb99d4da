#pragma once

#include "client/chat/chat.h"
#include "client/forms/guarded_line_edit.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace mv::forms {

// "Chat Room": the conversation with the operator. Made once and kept for the whole run;
// closing it only hides it.
class frmChat final : public QDialog, public chat::ChatView {
    Q_OBJECT
public:
    // The conversation keeps this many lines; older ones make room for new ones.
    static constexpr int kKeptLines = 2000;

    frmChat(chat::ChatController& logic, platform::KeyInjector& injector, QWidget* owner = nullptr);

    QTextEdit* txtArrived = nullptr;
    QLineEdit* txtOP = nullptr;
    GuardedLineEdit* txtMsg = nullptr;
    QPushButton* Command1 = nullptr;
    QTimer m_operatorPoll; // Timer1: asks for the operator's name every 3 s

    // chat::ChatView
    void appendPiece(const QString& text, const QColor& colour) override;
    QString operatorName() const override { return txtOP->text(); }
    void setOperatorName(const QString& name) override { txtOP->setText(name); }
    QString message() const override { return txtMsg->text(); }
    void clearMessage() override { txtMsg->clear(); }
    void setSendEnabled(bool enabled) override;
    void stopPolling() override { m_operatorPoll.stop(); }
    void showChat() override;
    bool chatVisible() const override { return isVisible(); }
    void bringToFront() override;

private:
    chat::ChatController& m_logic;
};

} // namespace mv::forms
