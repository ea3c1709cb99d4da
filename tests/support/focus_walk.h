#pragma once

#include <QTest>
#include <QWidget>
#include <vector>

namespace mv::test {

// Where the focus goes from the widget given as Tab is pressed: that widget and the next
// count - 1 stops, in the order the player meets them.
inline std::vector<QWidget*> tabWalk(QWidget* start, int count) {
    std::vector<QWidget*> walk;
    start->setFocus(Qt::TabFocusReason);
    QWidget* window = start->window();
    for (int i = 0; i < count; ++i) {
        QWidget* at = window->focusWidget();
        walk.push_back(at);
        if (at)
            QTest::keyClick(at, Qt::Key_Tab);
    }
    return walk;
}

} // namespace mv::test
