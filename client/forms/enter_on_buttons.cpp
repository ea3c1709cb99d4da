#include "client/forms/enter_on_buttons.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace mv::forms {

void EnterOnButtons::install() {
    static QPointer<EnterOnButtons> installed;
    if (installed)
        return;
    installed = new EnterOnButtons(qApp);
    qApp->installEventFilter(installed);
}

bool EnterOnButtons::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if (key->modifiers() & ~(Qt::KeypadModifier))
        return false;
    // Keys reach a button only when it has the focus. A dialog's auto-default button and a
    // default button take Enter themselves; they are left to do so, once.
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button || button->autoDefault() || button->isDefault())
        return false;
    if (button->isEnabled() && button->isVisible())
        button->click();
    return true;
}

} // namespace mv::forms
