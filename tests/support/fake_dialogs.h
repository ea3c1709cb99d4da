#pragma once

#include "client/shell/app_exit.h"
#include "client/shell/dialogs.h"

#include <QString>
#include <deque>
#include <functional>
#include <vector>

namespace mv::test {

struct ShownBox {
    QString text;
    int flags = 0;
    QString title;
    bool system = false; // the plain system box rather than the application box
    bool operator==(const ShownBox&) const = default;
};

// Records every box and answers from a script (OK, or Yes for a question, when none is left).
class FakeDialogs final : public shell::Dialogs {
public:
    int MsgBoxKu(const QString& text, int flags, const QString& title = {}) override;
    void systemBox(const QString& text, int flags) override;

    std::vector<ShownBox> shown;
    std::deque<int> answers;
    // Runs while a box "is open", the way events run under a real modal box.
    std::function<void(const ShownBox&)> whileShown;
};

class FakeAppExit final : public shell::AppExit {
public:
    void endProgram() override { ++calls; }
    int calls = 0;
};

} // namespace mv::test
