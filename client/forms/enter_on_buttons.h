#pragma once

#include <QObject>

namespace mv::forms {

// Enter and the keypad's Enter press the push button that has the focus, in every window, as
// the player expects of a desktop program (a push button outside a dialog otherwise ignores
// them). Installed once on the application.
class EnterOnButtons final : public QObject {
public:
    using QObject::QObject;
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

} // namespace mv::forms
