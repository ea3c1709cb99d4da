// A logged-in player changes their own password.
#include "protocol/requests.h"
#include "tests/server/server_fixture.h"

#include <gtest/gtest.h>

using namespace mv;
using test::Server;

TEST_F(Server, APlayerChangesOnlyTheirOwnPasswordToOneTheLoginTakes) {
    auto c = login();
    struct Case {
        std::string request;
        const char* why;
    };
    // Each encoded row spoils one thing. The last two rows are written by hand, because they leave
    // whole fields out of the request.
    const Case refused[] = {
        {protocol::encode(protocol::ChangePasswordRequest{
             .user = "budi", .oldPassword = "salah", .newPassword = "abc123"}),
         "a wrong old password"},
        {protocol::encode(protocol::ChangePasswordRequest{
             .user = "dewi", .oldPassword = "sandi", .newPassword = "abc123"}),
         "another player's name"},
        {protocol::encode(protocol::ChangePasswordRequest{
             .user = "budi", .oldPassword = "rahasia", .newPassword = "abc12"}),
         "five characters"},
        {protocol::encode(protocol::ChangePasswordRequest{
             .user = "budi", .oldPassword = "rahasia", .newPassword = "abcdefghi12"}),
         "eleven characters"},
        {protocol::encode(protocol::ChangePasswordRequest{
             .user = "budi", .oldPassword = "rahasia", .newPassword = "abcdef"}),
         "letters only"},
        {protocol::encode(protocol::ChangePasswordRequest{
             .user = "budi", .oldPassword = "rahasia", .newPassword = "123456"}),
         "digits only"},
        {protocol::encode(protocol::ChangePasswordRequest{
             .user = "budi", .oldPassword = "rahasia", .newPassword = ""}),
         "empty"},
        {"l:budi;rahasia", "no new password"},
        {"l:budi", "nothing but the name"},
    };
    // All nine go over one connection, so a refusal must leave the player logged in and the
    // connection answering. Otherwise the next row would not get its "l:0".
    for (const Case& k : refused) {
        SCOPED_TRACE(k.why);
        EXPECT_EQ(c->request(k.request), "l:0");
    }
    // Nothing changed: the old password still logs in (and this login ends the first one).
    c = login();

    // Six and ten characters are both taken; blanks around them are not part of them, the
    // name is matched without regard to case.
    EXPECT_EQ(c->request(protocol::encode(protocol::ChangePasswordRequest{
                  .user = " BUDI ", .oldPassword = " rahasia ", .newPassword = " abc123 "})),
              "l:1");
    // Giving "abc123" without blanks as the old password shows that the trimmed form was stored.
    // "abcdefgh12" is eight letters and two digits, ten characters, one fewer than the refused
    // "abcdefghi12".
    EXPECT_EQ(c->request(protocol::encode(protocol::ChangePasswordRequest{
                  .user = "budi", .oldPassword = "abc123", .newPassword = "abcdefgh12"})),
              "l:1");
    // The first password has been replaced twice by now, so it must fail. Only the status at the
    // front of the reply is compared.
    auto fresh = std::make_unique<test::ProtocolClient>(server->port());
    EXPECT_EQ(fresh
                  ->request(protocol::encode(protocol::LoginRequest{
                      .user = "budi", .password = "rahasia", .machine = "00-11-22-33-44-55"}))
                  .substr(0, 4),
              "i:0;");
    // A connection of its own keeps this login apart from the refused one. It must succeed with
    // the password set last.
    auto changed = std::make_unique<test::ProtocolClient>(server->port());
    EXPECT_EQ(changed
                  ->request(protocol::encode(protocol::LoginRequest{
                      .user = "budi", .password = "abcdefgh12", .machine = "00-11-22-33-44-55"}))
                  .substr(0, 4),
              "i:2;");
}

// Without a login the server does not even answer "l:0". The test therefore uses send and then
// listens for silence, where request would wait for a reply.
TEST_F(Server, APasswordChangeNeedsALogin) {
    test::ProtocolClient c(server->port());
    c.send(protocol::encode(protocol::ChangePasswordRequest{
        .user = "budi", .oldPassword = "rahasia", .newPassword = "abc123"}));
    // Silence alone does not show that the change was dropped, so the login after it checks that
    // the old password still holds.
    EXPECT_TRUE(c.quiet(300));
    login("budi", "rahasia"); // the password is what it was
}
