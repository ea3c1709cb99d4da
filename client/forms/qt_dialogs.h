#pragma once

#include "client/forms/window_registry.h"
#include "client/shell/dialogs.h"

#include <functional>

namespace mv::forms {

// The application message box: a QMessageBox, plain text only, centred over the window the
// box rules choose.
class QtDialogs final : public shell::Dialogs {
public:
    // tableWindow creates the table window on demand (it owns boxes when nothing else shows).
    QtDialogs(const WindowRegistry& windows, std::function<QWidget*()> tableWindow);

    int MsgBoxKu(const QString& text, int flags, const QString& title = {}) override;
    void systemBox(const QString& text, int flags) override;

private:
    const WindowRegistry& m_windows;
    std::function<QWidget*()> m_tableWindow;
};

} // namespace mv::forms
