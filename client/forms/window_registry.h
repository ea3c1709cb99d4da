#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace mv::forms {

// The client's windows in the order they were loaded; message boxes pick their owner from it.
class WindowRegistry {
public:
    void add(QWidget* window);
    QList<QWidget*> windowsInLoadOrder() const;
    QWidget* find(const QString& objectName) const;

private:
    QList<QPointer<QWidget>> m_windows;
};

} // namespace mv::forms
