/*
 * Records each box the program would show, lets the test's hook run while it is "open", then
 * returns a scripted or default answer.
 */
#include "tests/support/fake_dialogs.h"

namespace mv::test {

int FakeDialogs::MsgBoxKu(const QString& text, int flags, const QString& title) {
    shown.push_back({text, flags, title, false});
    // A copy, because the hook may open another box, and that push_back can move the elements of
    // shown.
    const ShownBox box = shown.back();
    if (whileShown)
        whileShown(box);
    if (!answers.empty()) {
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    const int buttons = flags & 0x0F;
    return (buttons == shell::box::YesNo || buttons == shell::box::YesNoCancel) ? shell::box::IdYes
                                                                                : shell::box::IdOk;
}

void FakeDialogs::systemBox(const QString& text, int flags) {
    shown.push_back({text, flags, QString(), true});
    if (whileShown)
        whileShown(shown.back());
}

} // namespace mv::test
