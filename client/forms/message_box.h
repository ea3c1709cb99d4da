#pragma once

#include <QString>

class QWidget;

namespace mv::forms {

// A modal message box of the classic flags (buttons + icon), its text always plain, centred
// over the owner when there is one. Returns the answer (shell::box::IdOk, IdRetry, ...).
int runMessageBox(QWidget* owner, const QString& text, int flags, const QString& title);

} // namespace mv::forms
