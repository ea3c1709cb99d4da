#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QWidget>
#include <string>
#include <vector>

namespace mv::test {

// The controls of a window a player can reach with the keyboard that a screen reader has no
// name for, found by walking the window's accessible tree as an assistive tool does; each is
// given by its object name (or class).
inline std::vector<std::string> unnamedControls(QWidget* window) {
    std::vector<std::string> unnamed;
    std::vector<QAccessibleInterface*> todo{QAccessible::queryAccessibleInterface(window)};
    while (!todo.empty()) {
        QAccessibleInterface* at = todo.back();
        todo.pop_back();
        if (!at || !at->isValid())
            continue;
        const auto* w = qobject_cast<const QWidget*>(at->object());
        const bool reachable = w && w != window && w->isVisibleTo(window) && w->isEnabled() &&
                               (w->focusPolicy() & Qt::TabFocus);
        if (reachable && at->text(QAccessible::Name).trimmed().isEmpty())
            unnamed.push_back(w->objectName().isEmpty() ? w->metaObject()->className()
                                                        : w->objectName().toStdString());
        for (int i = 0; i < at->childCount(); ++i)
            todo.push_back(at->child(i));
    }
    return unnamed;
}

} // namespace mv::test
