#pragma once

#include <QString>

namespace mv::shell {

// Style values of the application message box (the classic message-box flags).
namespace box {
inline constexpr int Ok = 0;
inline constexpr int OkCancel = 1;
inline constexpr int AbortRetryIgnore = 2;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
inline constexpr int RetryCancel = 5;

inline constexpr int Critical = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;

// Answers.
inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;
inline constexpr int IdAbort = 3;
inline constexpr int IdRetry = 4;
inline constexpr int IdIgnore = 5;
inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;
} // namespace box

// Every warning, error, notice and confirmation of the client goes through this.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Modal; returns the answer (box::IdOk, box::IdYes, ...). An empty title becomes the
    // product name. The text is always shown as plain text.
    virtual int MsgBoxKu(const QString& text, int flags, const QString& title = {}) = 0;
    // The plain system box, owned by no window, titled with the program's own title.
    virtual void systemBox(const QString& text, int flags) = 0;
};

} // namespace mv::shell
