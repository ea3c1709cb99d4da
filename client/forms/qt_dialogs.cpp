#include "client/forms/qt_dialogs.h"

#include "client/forms/message_box.h"
#include "client/shell/message_box_rules.h"

#include <QWidget>

namespace mv::forms {

QtDialogs::QtDialogs(const WindowRegistry& windows, std::function<QWidget*()> tableWindow)
    : m_windows(windows), m_tableWindow(std::move(tableWindow)) {}

int QtDialogs::MsgBoxKu(const QString& text, int flags, const QString& title) {
    const QList<QWidget*> windows = m_windows.windowsInLoadOrder();
    std::vector<shell::WindowInfo> info;
    info.reserve(static_cast<size_t>(windows.size()));
    for (QWidget* w : windows)
        info.push_back({w->objectName(), w->isVisible()});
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
    return runMessageBox(owner, text, flags, shell::boxTitle(title));
}

void QtDialogs::systemBox(const QString& text, int flags) {
    runMessageBox(nullptr, text, flags, QString::fromLatin1(shell::kProductName));
}

} // namespace mv::forms
