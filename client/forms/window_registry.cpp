#include "client/forms/window_registry.h"

namespace mv::forms {

void WindowRegistry::add(QWidget* window) {
    // Windows made anew at each opening come and go: forget the ones that are gone.
    m_windows.removeIf([](const QPointer<QWidget>& w) { return w.isNull(); });
    if (window && !m_windows.contains(window))
        m_windows.append(window);
}

QList<QWidget*> WindowRegistry::windowsInLoadOrder() const {
    QList<QWidget*> out;
    for (const QPointer<QWidget>& w : m_windows) {
        if (w)
            out.append(w.data());
    }
    return out;
}

QWidget* WindowRegistry::find(const QString& objectName) const {
    for (const QPointer<QWidget>& w : m_windows) {
        if (w && w->objectName().compare(objectName, Qt::CaseInsensitive) == 0)
            return w.data();
    }
    return nullptr;
}

} // namespace mv::forms
