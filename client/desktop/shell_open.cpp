/*
 * Opens web addresses with the desktop's default program; ShellOpen hands an address to the opener
 * only after isOpenableAddress has accepted it.
 */
#include "client/desktop/shell_open.h"

#include <QDesktopServices>

namespace mv::desktop {

namespace {
class DesktopOpener final : public UrlOpener {
public:
    void openUrl(const QUrl& url) override { QDesktopServices::openUrl(url); }
};
} // namespace

UrlOpener& desktopUrlOpener() {
    static DesktopOpener opener;
    return opener;
}

bool isOpenableAddress(const QString& target) {
    const QUrl url(target.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void ShellOpen(const QString& target, UrlOpener& opener) {
    if (!isOpenableAddress(target))
        return;
    // Trimmed and parsed as in the check, so the address opened is the one checked.
    opener.openUrl(QUrl(target.trimmed(), QUrl::StrictMode));
}

} // namespace mv::desktop
