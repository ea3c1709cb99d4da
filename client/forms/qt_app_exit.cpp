/*
 * Hides the top-level windows, then asks the event loop to end with code 0.
 */
#include "client/forms/qt_app_exit.h"

#include <QApplication>
#include <QWidget>

namespace mv::forms {

void QtAppExit::endProgram() {
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
    QCoreApplication::exit(0);
}

} // namespace mv::forms
