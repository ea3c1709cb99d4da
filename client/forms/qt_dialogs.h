#pragma once

#include "client/forms/window_registry.h"
#include "client/shell/dialogs.h"

#include <QObject>
#include <deque>
#include <functional>

namespace mv::forms {

// The application message box: a QMessageBox, plain text only, centred over the window the
// box rules choose.
//
// Boxes open inside one another while messages keep arriving, so their nesting is bounded:
// with kMaxOpenBoxes open, a box that offers nothing but OK waits until one closes and is shown
// then, in the order they came; its caller goes on at once, as the answer can only be OK. At
// most kMaxWaitingBoxes wait; later ones are dropped. A box that asks a question is always shown.
class QtDialogs final : public shell::Dialogs {
public:
    static constexpr int kMaxOpenBoxes = 3;
    static constexpr size_t kMaxWaitingBoxes = 32;

    // tableWindow creates the table window on demand (it owns boxes when nothing else shows).
    QtDialogs(const WindowRegistry& windows, std::function<QWidget*()> tableWindow);

    int MsgBoxKu(const QString& text, int flags, const QString& title = {}) override;
    void systemBox(const QString& text, int flags) override;

    int openBoxes() const { return m_open; }
    size_t waitingBoxes() const { return m_waiting.size(); }

private:
    struct Waiting {
        QString text;
        int flags = 0;
        QString title;
    };
    int showBox(const QString& text, int flags, const QString& title);
    void showWaiting();

    const WindowRegistry& m_windows;
    std::function<QWidget*()> m_tableWindow;
    int m_open = 0;
    std::deque<Waiting> m_waiting;
    QObject m_context; // ends the queued showing of waiting boxes with this object
};

} // namespace mv::forms
