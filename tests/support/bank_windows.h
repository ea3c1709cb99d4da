#pragma once

#include "client/forms/frm_bank.h"
#include "client/shell/dialogs.h"
#include "tests/support/wait.h"

namespace mv::test {

// The kinds of box the bank windows show.
inline constexpr int kErrorBox = shell::box::Critical;
inline constexpr int kInfoBox = shell::box::Information;
inline constexpr int kQuestionBox = shell::box::YesNo | shell::box::Question;

// The program puts texts in a bank window's boxes; returns once the decoy bursts they start
// have gone through (false if they never did).
inline bool fillBankWindow(forms::frmBank* w, const QString& password, const QString& amount,
                           const QString& phone = {}, const QString& receiver = {}) {
    w->txtPassword->setText(password);
    w->txtNilai->setText(amount);
    if (w->txtHP) {
        w->txtHP->setText(phone);
        w->txtNick->setText(receiver);
    }
    return waitUntil([&] {
        return !w->txtPassword->locked() && !w->txtNilai->locked() &&
               (!w->txtHP || (!w->txtHP->locked() && !w->txtNick->locked()));
    });
}

} // namespace mv::test
