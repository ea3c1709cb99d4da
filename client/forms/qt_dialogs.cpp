/*
 * Shows message boxes over a suitable window and holds back OK-only ones when too many are nested.
 * MsgBoxKu either queues a box or hands it to showBox, which blocks until it is answered and then
 * schedules showWaiting for the queue. That shows one box through showBox again, so each closing
 * brings up the next.
 */
#include "client/forms/qt_dialogs.h"

#include "client/forms/message_box.h"
#include "client/shell/message_box_rules.h"

#include <QTimer>
#include <QWidget>

namespace mv::forms {

QtDialogs::QtDialogs(const WindowRegistry& windows, std::function<QWidget*()> tableWindow)
    : m_windows(windows), m_tableWindow(std::move(tableWindow)) {}

int QtDialogs::MsgBoxKu(const QString& text, int flags, const QString& title) {
    const bool okOnly = shell::decodeBoxFlags(flags).buttons == shell::BoxButtons::Ok;
    // A new box also waits while older ones are queued, even if fewer than three are open;
    // otherwise it would overtake them.
    if (okOnly && (m_open >= kMaxOpenBoxes || !m_waiting.empty())) {
        if (m_waiting.size() < kMaxWaitingBoxes)
            m_waiting.push_back({text, flags, title});
        return shell::box::IdOk;
    }
    return showBox(text, flags, title);
}

int QtDialogs::showBox(const QString& text, int flags, const QString& title) {
    const QList<QWidget*> windows = m_windows.windowsInLoadOrder();
    std::vector<shell::WindowInfo> info;
    info.reserve(static_cast<size_t>(windows.size()));
    for (QWidget* w : windows)
        info.push_back({w->objectName(), w->isVisible()});
    // The index refers to info, built in the same order as windows, so it fits both. A negative
    // one means no window was chosen and the table window owns the box.
    const int index = shell::chooseBoxOwner(info);
    QWidget* table = m_tableWindow ? m_tableWindow() : nullptr;
    QWidget* owner = index >= 0 ? windows[index] : table;
    if (table) {
        // The table window comes back from the task bar and stays behind the box's owner.
        if (table->windowState() & Qt::WindowMinimized)
            table->setWindowState(table->windowState() & ~Qt::WindowMinimized);
        if (table->isVisible())
            table->lower();
    }
    ++m_open;
    const int answer = runMessageBox(owner, text, flags, shell::boxTitle(title));
    --m_open;
    // The zero timer lets this call return first, so waiting boxes do not nest inside the one just
    // closed.
    if (!m_waiting.empty())
        QTimer::singleShot(0, &m_context, [this] { showWaiting(); });
    return answer;
}

void QtDialogs::showWaiting() {
    // Checked again, as other boxes may have opened or emptied the queue since the timer was set.
    if (m_open >= kMaxOpenBoxes || m_waiting.empty())
        return;
    // Taken out of the queue before showing, because the box's nested event loop may itself add or
    // remove entries.
    const Waiting next = std::move(m_waiting.front());
    m_waiting.pop_front();
    showBox(next.text, next.flags, next.title);
}

// Has no owner and never waits, but counts as open, so it can make OK-only boxes queue.
void QtDialogs::systemBox(const QString& text, int flags) {
    ++m_open;
    runMessageBox(nullptr, text, flags, QString::fromLatin1(shell::kProductName));
    --m_open;
}

} // namespace mv::forms
