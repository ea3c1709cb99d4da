/*
 * Passes ShellOpen a range of strings with an opener that records addresses instead of launching
 * them, then checks that http and https addresses alone got through.
 */
#include "client/desktop/shell_open.h"

#include <gtest/gtest.h>

#include <vector>

using namespace mv::desktop;

namespace {
struct RecordingOpener final : UrlOpener {
    std::vector<QUrl> opened;
    void openUrl(const QUrl& url) override { opened.push_back(url); }
};
} // namespace

TEST(ShellOpen, OpensOnlyWebAddresses) {
    RecordingOpener opener;
    const char* refused[] = {"file:///etc/passwd",
                             "/usr/bin/xterm",
                             "javascript:alert(1)",
                             "C:\\Windows\\system32\\cmd.exe",
                             "ftp://example.com/x",
                             "",
                             "http://",
                             "mailto:a@b.c",
                             "explorer.exe http://example.com",
                             "data:text/html,hi"};
    for (const char* t : refused)
        ShellOpen(QString::fromLatin1(t), opener);
    EXPECT_TRUE(opener.opened.empty());
    ShellOpen("http://example.com/promosi/infinitipoin", opener);
    // Surrounding blanks and a scheme in capitals are accepted.
    ShellOpen(" HTTPS://example.com/download ", opener);
    ASSERT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(opener.opened[0].toString(), "http://example.com/promosi/infinitipoin");
    EXPECT_EQ(opener.opened[1].host(), "example.com");
}
