#pragma once

#include <QString>
#include <QUrl>

namespace mv::desktop {

// Hands an address to the desktop (the user's browser).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void openUrl(const QUrl& url) = 0;
};

// The desktop's own opener (QDesktopServices).
UrlOpener& desktopUrlOpener();

// True for an absolute http or https address with a host; nothing else may be opened.
bool isOpenableAddress(const QString& target);

// Opens a web address with the user's default program. Anything but http/https is refused,
// so text from the server can never start a program or open a local file. The outcome is
// not reported, as callers ignore it.
void ShellOpen(const QString& target, UrlOpener& opener = desktopUrlOpener());

} // namespace mv::desktop
