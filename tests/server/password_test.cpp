// A logged-in player changes their own password.
#include "tests/server/server_fixture.h"

#include <gtest/gtest.h>

using namespace mv;
using test::Server;

TEST_F(Server, APlayerChangesOnlyTheirOwnPasswordToOneTheLoginTakes) {
    auto c = login();
    struct Case {
        const char* request;
        const char* why;
    };
    const Case refused[] = {
        {"l:budi;salah;abc123", "a wrong old password"},
        {"l:dewi;sandi;abc123", "another player's name"},
        {"l:budi;rahasia;abc12", "five characters"},
        {"l:budi;rahasia;abcdefghi12", "eleven characters"},
        {"l:budi;rahasia;abcdef", "letters only"},
        {"l:budi;rahasia;123456", "digits only"},
        {"l:budi;rahasia;", "empty"},
        {"l:budi;rahasia", "no new password"},
        {"l:budi", "nothing but the name"},
    };
    for (const Case& k : refused) {
        SCOPED_TRACE(k.why);
        EXPECT_EQ(c->request(k.request), "l:0");
    }
    // Nothing changed: the old password still logs in (and this login ends the first one).
    c = login();

    // Six and ten characters are both taken; blanks around them are not part of them, the
    // name is matched without regard to case.
    EXPECT_EQ(c->request("l: BUDI ; rahasia ; abc123 "), "l:1");
    EXPECT_EQ(c->request("l:budi;abc123;abcdefgh12"), "l:1");
    auto fresh = std::make_unique<test::ProtocolClient>(server->port());
    EXPECT_EQ(fresh->request("i:budi;rahasia;31;00-11-22-33-44-55").substr(0, 4), "i:0;");
    auto changed = std::make_unique<test::ProtocolClient>(server->port());
    EXPECT_EQ(changed->request("i:budi;abcdefgh12;31;00-11-22-33-44-55").substr(0, 4), "i:2;");
}

TEST_F(Server, APasswordChangeNeedsALogin) {
    test::ProtocolClient c(server->port());
    c.send("l:budi;rahasia;abc123");
    EXPECT_TRUE(c.quiet(300));
    login("budi", "rahasia"); // the password is what it was
}
