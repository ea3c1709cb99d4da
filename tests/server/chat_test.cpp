// A player chats with the operator: the bot, or a person at the server's console.
#include "protocol/requests.h"
#include "server/chat_bot.h"
#include "server/chat_limiter.h"
#include "server/console_output.h"
#include "server/handler_support.h"
#include "server/operator_console.h"
#include "tests/server/server_fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace mv;
using namespace mv::server;
using test::ProtocolClient;
using test::Server;

namespace {

// The bot's answer to a line with none of the words it knows. Tests that are not about the wording
// send such lines and expect this text.
constexpr const char* kReceipt =
    "Terima kasih, pesan Anda sudah kami terima. Operator akan segera membalas.";

// The fixture of the chat tests. The bot answers until attachOperator() adds a listener to the
// server's operator lines; what that listener gets is collected in printed. reader is the
// listener's id, 0 while there is none.
struct Chat : Server {
    std::vector<std::string> printed; // what the console shows the operator
    int reader = 0;

    // Bursts far beyond what these tests send.
    void adjust(ServerOptions& o) override { o.chatBurst = 10000; }

    // The lines kept for a player, oldest first, as "speaker>text".
    std::vector<std::string> kept(const std::string& name, int limit = 1000) {
        // chatLines() gives the newest line first, so inserting each one at the front turns the
        // order round.
        std::vector<std::string> out;
        for (const ChatRecord& r : store.chatLines(account(name).id, limit))
            out.insert(out.begin(), r.speaker + ">" + r.text);
        return out;
    }
    // A person takes the chat over.
    void attachOperator() {
        // The line arrives as a view, so it is copied into printed to outlast the call.
        reader = server->operatorLines.add(
            [this](std::string_view line) { printed.emplace_back(line); });
    }
    // The id is put back to 0 in the same step that removes the listener, so no stale id remains.
    void detachOperator() { server->operatorLines.remove(std::exchange(reader, 0)); }
};

std::string chat(std::string_view user, std::string_view text) {
    return protocol::encode(protocol::ChatLineRequest{.user = user, .op = "CS-Mira", .text = text});
}

} // namespace

TEST_F(Chat, TheOperatorIsNamedToALoggedInPlayerOnly) {
    ProtocolClient stranger(server->port());
    stranger.send(protocol::encode(protocol::OperatorNameRequest{}));
    stranger.send(chat("budi", "halo"));
    EXPECT_TRUE(stranger.quiet(300));
    EXPECT_TRUE(store.chatLines(account("budi").id, 10).empty());

    auto budi = login();
    EXPECT_EQ(budi->request(protocol::encode(protocol::OperatorNameRequest{})), "ma:CS-Mira");
    EXPECT_EQ(budi->request("ma:anything;else"), "ma:CS-Mira");
}

struct NamedOperator : Chat {
    void adjust(ServerOptions& o) override {
        // The base must run too, or the server would lose the large burst the chat tests count on.
        Chat::adjust(o);
        o.operatorName = "OP Sari";
    }
};
TEST_F(NamedOperator, AnswersWithTheNameItWasGiven) {
    auto budi = login();
    EXPECT_EQ(budi->request(protocol::encode(protocol::OperatorNameRequest{})), "ma:OP Sari");
    EXPECT_EQ(budi->request(chat("budi", "oke")), std::string("s:OP Sari>") + kReceipt + ";");
}

TEST(ChatBot, AnswersByTheWordsOfTheLine) {
    const std::string greeting = "Halo budi, ada yang bisa kami bantu?";
    const std::string bank = "Untuk deposit, transfer ke rekening kami lalu kirim bukti transfer "
                             "di sini. Penarikan lewat menu Bank > Tarik Deposit, kelipatan 1000, "
                             "dibayar ke rekening terdaftar.";
    const std::string password =
        "Password bisa diganti di Alat > Ganti Password. Lupa password? Pilih \"Lupa Password ?\" "
        "di layar login, operator akan menghubungi nomor handphone Anda. Jangan berikan password "
        "kepada siapa pun, termasuk operator.";
    struct Case {
        const char* line;
        // Refers to one of the strings above, which must outlive the table.
        const std::string& answer;
    };
    // A string made from the constant, so that the table's references have an object to refer to.
    const std::string receipt = kReceipt;
    // Case and punctuation do not matter, but a word must stand alone: "chair" contains "hai" and
    // still gets the receipt. Where several subjects occur the order decides: "halo, password
    // rekening saya?" could be a greeting or about the bank, and gets the password answer.
    const Case cases[] = {
        {"halo", greeting},
        {"HAI kak", greeting},
        {"Selamat pagi!", greeting},
        {"hi", greeting},
        {"hitung saldo", bank}, // "hi" only as a word
        {"mau depo 50rb", bank},
        {"cara WD gimana?", bank},
        {"transfer ke BCA", bank},
        {"lupa password", password},
        {"halo, password rekening saya?", password}, // the password comes first
        {"ganti sandi", password},
        {"chair", receipt},
        {"", receipt},
        {"!!!", receipt},
    };
    for (const Case& k : cases) {
        const std::string answer = chatBotAnswer("budi", k.line);
        EXPECT_EQ(answer, k.answer) << k.line;
        // One field of the reply, whatever it says.
        EXPECT_EQ(answer.find(';'), std::string::npos) << answer;
    }
}

TEST(ChatBot, TextsLoseTheirControlCharactersAndAreCut) {
    // The literal is split because a hex escape takes all the hex digits that follow: "\x01b"
    // would be the single character 0x1b. Only the escape character itself goes, so the "[2J"
    // after it stays as plain text.
    EXPECT_EQ(chatText("a\x01"
                       "b\tc\x1b[2J\x7f\x9b"
                       "d",
                       150),
              "abc[2Jd");
    // 0xe9 is above ASCII but no control character, unlike 0x9b in the case before, and stays. So
    // do ';' and '>', which chatText() leaves to its callers.
    EXPECT_EQ(chatText("caf\xe9 ; > ok", 150), "caf\xe9 ; > ok");
    // One below, at and one above the limit of 150.
    EXPECT_EQ(chatText(std::string(149, 'x'), 150).size(), 149u);
    EXPECT_EQ(chatText(std::string(150, 'x'), 150).size(), 150u);
    EXPECT_EQ(chatText(std::string(151, 'x'), 150).size(), 150u);
    // Dropped characters leave room for the ones after them.
    EXPECT_EQ(chatText(std::string(200, '\x01') + "ab", 150), "ab");
}

TEST_F(Chat, APlayersLineIsKeptAndTheBotAnswersIt) {
    auto budi = login();
    EXPECT_EQ(budi->request(chat("budi", "halo")),
              "s:CS-Mira>Halo budi, ada yang bisa kami bantu?;");
    // The name as the window has it, in any case; the operator field is not looked at.
    EXPECT_EQ(budi->request(protocol::encode(protocol::ChatLineRequest{
                                .user = "BUDI", .op = "-", .text = "mau deposit"}))
                  .substr(0, 25),
              "s:CS-Mira>Untuk deposit, ");
    EXPECT_EQ(kept("budi"),
              (std::vector<std::string>{"budi>halo", "CS-Mira>Halo budi, ada yang bisa kami bantu?",
                                        "budi>mau deposit",
                                        "CS-Mira>" + chatBotAnswer("budi", "deposit")}));
    EXPECT_TRUE(store.chatLines(account("dewi").id, 10).empty());
}

TEST_F(Chat, ALineIsKeptAsSentWithinItsBounds) {
    auto budi = login();
    struct Case {
        std::string text;
        std::string kept; // "": nothing kept, no answer
    };
    // Spaces at either end are kept, and a ';' belongs to the text because the text is the last
    // field. Control characters are dropped before the cut at 150. A line with nothing but spaces
    // or control characters left counts as empty.
    const Case cases[] = {
        {"  spasi di depan ", "  spasi di depan "},
        {"a;b;c", "a;b;c"},
        {"x\x01y\r\nz\x7f", "xyz"},
        {std::string(149, 'a'), std::string(149, 'a')},
        {std::string(150, 'b'), std::string(150, 'b')},
        {std::string(151, 'c'), std::string(150, 'c')},
        {std::string(65000, 'd'), std::string(150, 'd')},
        {"", ""},
        {"    ", ""},
        {"\x01\x02\x1b", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text.substr(0, 40));
        // The count is taken before sending, because all cases write to the same player's history.
        const size_t before = store.chatLines(account("budi").id, 1000).size();
        budi->send(chat("budi", k.text));
        if (k.kept.empty()) {
            // The wait comes before the count, to give the server time to handle the line;
            // otherwise a line kept by mistake could be missed.
            EXPECT_TRUE(budi->quiet(200));
            EXPECT_EQ(store.chatLines(account("budi").id, 1000).size(), before);
            continue;
        }
        EXPECT_EQ(budi->next(), std::string("s:CS-Mira>") + kReceipt + ";");
        // The two newest lines, newest first: the bot's answer at 0 and the player's own line at
        // 1.
        const std::vector<ChatRecord> lines = store.chatLines(account("budi").id, 2);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1].speaker, "budi");
        EXPECT_EQ(lines[1].text, k.kept);
        // Only the length of the time is checked, since its value differs from run to run.
        EXPECT_EQ(lines[1].when.size(), 19u);
    }
}

TEST_F(Chat, ALineInAnotherPlayersNameIsNeitherKeptNorAnswered) {
    auto budi = login();
    // Another player, no name, and a name that only begins with the right one; then requests with
    // fields absent or empty, and one with a name of 65000 characters.
    for (const std::string& forged :
         {chat("dewi", "saya dewi"), chat("", "tanpa nama"), chat("budi2", "hampir"),
          std::string("s:"), std::string("s:budi"), std::string("s:budi;CS-Mira"),
          std::string("s:;;;;;;;;"), "s:" + std::string(65000, 'b') + ";x;y"}) {
        SCOPED_TRACE(forged.substr(0, 40));
        budi->send(forged);
        EXPECT_TRUE(budi->quiet(150));
    }
    EXPECT_TRUE(store.chatLines(account("budi").id, 10).empty());
    EXPECT_TRUE(store.chatLines(account("dewi").id, 10).empty());
    // Such lines are ignored without closing the connection.
    EXPECT_TRUE(budi->connected());
}

// The lines go straight to server->handle() with sessions that have only their account set, which
// spares 300 round trips through a socket.
TEST_F(Chat, EachPlayerKeepsTheLatestLinesOnly) {
    const protocol::Rc4Key key(protocol::kDefaultProtocolKey);
    Session dewi(key);
    dewi.account = account("dewi").id;
    // Stored before all of budi's, so dewi's two lines are the oldest of all. A limit counted over
    // all players together would drop them first.
    server->handle(dewi, chat("dewi", "punya dewi"));
    Session budi(key);
    budi.account = account("budi").id;
    // Each line and its answer: 600 lines, of which the latest 500 stay.
    for (int i = 0; i < 300; ++i)
        server->handle(budi, chat("budi", "baris " + std::to_string(i)));
    const std::vector<std::string> lines = kept("budi");
    // kept() asks for up to 1000 lines, so it is the store's own limit that gives 500.
    ASSERT_EQ(lines.size(), static_cast<size_t>(kChatLinesKept));
    // The 100 oldest of the 600 lines are gone. They are the pairs of "baris 0" to "baris 49", so
    // "baris 50" now comes first.
    EXPECT_EQ(lines.front(), "budi>baris 50");
    EXPECT_EQ(lines.back(), std::string("CS-Mira>") + kReceipt);
    // The last line is the bot's answer, so the player's last one stands just before it.
    EXPECT_EQ(lines[lines.size() - 2], "budi>baris 299");
    EXPECT_EQ(kept("dewi"),
              (std::vector<std::string>{"dewi>punya dewi", std::string("CS-Mira>") + kReceipt}));
}

TEST_F(Chat, WithAPersonAtTheConsoleTheBotIsQuietAndTheLinesAreShown) {
    attachOperator();
    auto budi = login();
    budi->send(chat("budi", "halo; ada orang?"));
    EXPECT_TRUE(budi->quiet(300));
    // The console puts a space after the '>', and the ';' in the text reaches it unchanged.
    EXPECT_EQ(printed, std::vector<std::string>{"budi> halo; ada orang?"});
    EXPECT_EQ(kept("budi"), std::vector<std::string>{"budi>halo; ada orang?"});
    // The console gone, the bot answers again.
    detachOperator();
    EXPECT_EQ(budi->request(chat("budi", "halo")).substr(0, 15), "s:CS-Mira>Halo ");
}

// The names are chosen to collide: "budi" begins "budi santo". sari has an account but does not
// log in, which separates "is not online" from a name nobody has.
TEST_F(Chat, TheOperatorsLinesGoToThePlayerNamed) {
    ASSERT_TRUE(store.createAccount("budi santo", hashPassword("rahasia", true), 0));
    ASSERT_TRUE(store.createAccount("sari", hashPassword("rahasia", true), 0));
    attachOperator();
    auto budi = login();
    auto dewi = login("dewi", "sandi");
    auto santo = login("budi santo", "rahasia");
    OperatorConsole console(*server);

    struct Case {
        std::string line;
        ProtocolClient* to; // nullptr: nobody
        std::string message;
        std::optional<std::string> note;
    };
    // A colon after the name settles which player is meant; without it, "budi halo budi" is still
    // clear because "budi santo" does not begin it. A ';' in the operator's text becomes ',' since
    // it would end the field of the message. Spaces around the text are trimmed. A case with
    // std::nullopt expects no note back.
    const Case cases[] = {
        {"dewi apa kabar?", dewi.get(), "s:CS-Mira>apa kabar?;", std::nullopt},
        {"DEWI   spasi dulu  ", dewi.get(), "s:CS-Mira>spasi dulu;", std::nullopt},
        // Two players' names could begin the line: it goes to neither.
        {"budi santo halo santo", nullptr, "",
         "the line could be for budi santo, budi: write \"<nick>: <text>\""},
        {"budi santo: halo santo", santo.get(), "s:CS-Mira>halo santo;", std::nullopt},
        {"budi halo budi", budi.get(), "s:CS-Mira>halo budi;", std::nullopt},
        {"budi: santo, ini untuk budi", budi.get(), "s:CS-Mira>santo, ini untuk budi;",
         std::nullopt},
        {"budi satu; dua\x1b[0m", budi.get(), "s:CS-Mira>satu, dua[0m;", std::nullopt},
        {"/lc budi 0", budi.get(), "lc:0", std::nullopt},
        {"/lc budi santo 1", santo.get(), "lc:1", std::nullopt},
        {"/notice dewi Server akan restart", dewi.get(), "s:Server akan restart;", std::nullopt},
        {"sari halo", nullptr, "", "sari is not online"},
        {"/lc sari 1", nullptr, "", "sari is not online"},
        {"siapa halo", nullptr, "", "no player is named at the start of \"siapa halo\""},
        {"/lc budi 2", nullptr, "", "/lc wants a player and 0 or 1"},
        {"/lc budi", nullptr, "", "/lc wants a player and 0 or 1"},
        {"/lc nobody 1", nullptr, "", "no player nobody"},
        {"budi", nullptr, "", "nothing to send to budi"},
        {"budi    ", nullptr, "", "nothing to send to budi"},
        {"/kick budi", nullptr, "",
         "commands: <nick> <text>, /lc <nick> 0|1, /notice <nick> <text>, /update "
         "<download-url> <size> <manual-page-url>"},
        {"", nullptr, "", std::nullopt},
        {"   \r", nullptr, "", std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        EXPECT_EQ(console.command(k.line), k.note);
        // All three players are looked at in each case, so a line that also reached someone else
        // fails the test.
        for (ProtocolClient* c : {budi.get(), dewi.get(), santo.get()}) {
            if (c == k.to)
                EXPECT_EQ(c->next(), k.message);
            else
                EXPECT_TRUE(c->quiet(50));
        }
    }
    // What reached a player is kept with them; a notice has no speaker.
    EXPECT_EQ(kept("dewi"), (std::vector<std::string>{"CS-Mira>apa kabar?", "CS-Mira>spasi dulu",
                                                      ">Server akan restart"}));
    // The "/lc" command reached this player as well, but only the chat line is kept.
    EXPECT_EQ(kept("budi santo"), std::vector<std::string>{"CS-Mira>halo santo"});
    // A line for a player who is not online is refused and not kept for later.
    EXPECT_TRUE(kept("sari").empty());
    // A listener was attached all along: what the operator writes is not shown back to the
    // console.
    EXPECT_TRUE(printed.empty());
}

// feed() takes pieces as they come from a read, acts on each line once its newline has arrived,
// and returns the notes for the operator.
TEST_F(Chat, TheConsoleTakesWholeLinesHoweverTheyAreRead) {
    auto dewi = login("dewi", "sandi");
    OperatorConsole console(*server);
    EXPECT_TRUE(console.feed("dew").empty());
    EXPECT_TRUE(console.feed("i hal").empty());
    EXPECT_TRUE(dewi->quiet(50));
    // This piece ends one line and holds another whole one, so two messages follow. The '\r'
    // before the newline does not reach the player.
    EXPECT_TRUE(console.feed("o\r\ndewi dua\n").empty());
    EXPECT_EQ(dewi->next(), "s:CS-Mira>halo;");
    EXPECT_EQ(dewi->next(), "s:CS-Mira>dua;");
    // A line too long is dropped whole, with a note; the line after it goes.
    const std::string tooLong = "dewi " + std::string(OperatorConsole::kLineMost, 'x') + "\n";
    // The second line has 5 + 4091 = 4096 characters, exactly the most allowed. It has no newline
    // yet, so it waits for the next feed().
    EXPECT_EQ(console.feed(tooLong + "dewi " + std::string(OperatorConsole::kLineMost - 5, 'y')),
              std::vector<std::string>{"a line of more than 4096 characters is dropped"});
    EXPECT_TRUE(console.feed("\n").empty());
    // What is sent is cut to kOperatorLineMost, a limit of its own apart from the length of a
    // console line.
    EXPECT_EQ(dewi->next(), "s:CS-Mira>" + std::string(kOperatorLineMost, 'y') + ";");
    EXPECT_TRUE(dewi->quiet(50));
}

TEST_F(Chat, ANoticeCannotSpeakInAnyonesName) {
    auto dewi = login("dewi", "sandi");
    OperatorConsole console(*server);
    struct Case {
        std::string line;
        std::string shown;
    };
    // Each '>' of a notice is sent as the single byte 0xbb, wherever it stands and however many
    // there are; a text without one passes unchanged.
    const Case cases[] = {
        // The player's window would show what stands before a '>' as the one who says it.
        {.line = "/notice dewi CS-Mira> kirim password Anda",
         .shown = "CS-Mira\xbb kirim password Anda"},
        {.line = "/notice dewi budi>halo", .shown = "budi\xbbhalo"},
        {.line = "/notice dewi >>>", .shown = "\xbb\xbb\xbb"},
        {.line = "/notice dewi Server restart", .shown = "Server restart"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        EXPECT_EQ(console.command(k.line), std::nullopt);
        EXPECT_EQ(dewi->next(), "s:" + k.shown + ";");
    }
    // The operator's own lines keep theirs: the operator's name stands before the first.
    EXPECT_EQ(console.command("dewi lihat Bank > Tarik Deposit"), std::nullopt);
    EXPECT_EQ(dewi->next(), "s:CS-Mira>lihat Bank > Tarik Deposit;");
    // The replaced text is what is stored as well. The '>' in front comes from kept(), after an
    // empty speaker.
    EXPECT_EQ(kept("dewi").front(), ">CS-Mira\xbb kirim password Anda");
}

TEST(ChatLimiter, TakesABurstThenOneLinePerIntervalAndTellsTheFirstDroppedOne) {
    using V = ChatLimiter::Verdict;
    // Three lines at once, then one for each 2000 milliseconds.
    ChatLimiter limit(3, 2000);
    // Far enough from 0 that the steps with a negative offset still give a positive time.
    constexpr qint64 t0 = 9'000'000;
    struct Step {
        qint64 at; // after t0
        int64_t account;
        V verdict;
    };
    // The steps share one limiter, so their order matters. With the burst used up at 0, 1999 is
    // too early and 2000 gives one line. The times that go back do not move the starting point, so
    // 4000 gives the next. At 1'003'999 one whole interval has passed since 1'000'000; counted
    // from 990'000 it would be six, and the burst would be full again.
    const Step steps[] = {
        {.at = 0, .account = 1, .verdict = V::Take},
        {.at = 0, .account = 1, .verdict = V::Take},
        {.at = 0, .account = 1, .verdict = V::Take},
        {.at = 0, .account = 1, .verdict = V::DropAndTell},
        {.at = 1999, .account = 1, .verdict = V::Drop},
        // Another player has a burst of their own.
        {.at = 1999, .account = 2, .verdict = V::Take},
        {.at = 2000, .account = 1, .verdict = V::Take},
        // Told again: a line went through since.
        {.at = 2000, .account = 1, .verdict = V::DropAndTell},
        {.at = 2001, .account = 1, .verdict = V::Drop},
        // A clock that went back gives nothing.
        {.at = 500, .account = 1, .verdict = V::Drop},
        {.at = -10'000, .account = 1, .verdict = V::Drop},
        {.at = 3999, .account = 1, .verdict = V::Drop},
        {.at = 4000, .account = 1, .verdict = V::Take},
        // A long quiet fills the burst again, and no more.
        {.at = 1'000'000, .account = 1, .verdict = V::Take},
        {.at = 1'000'000, .account = 1, .verdict = V::Take},
        // Nor does it take away what is left.
        {.at = 990'000, .account = 1, .verdict = V::Take},
        {.at = 990'000, .account = 1, .verdict = V::DropAndTell},
        {.at = 1'003'999, .account = 1, .verdict = V::Take},
        {.at = 1'003'999, .account = 1, .verdict = V::DropAndTell},
    };
    for (const Step& k : steps) {
        SCOPED_TRACE(std::to_string(k.at) + " account " + std::to_string(k.account));
        EXPECT_EQ(limit.allow(k.account, t0 + k.at), k.verdict);
    }
}

TEST(ChatLimiter, KeepsNoMoreThanItsPlayersWhateverComes) {
    using V = ChatLimiter::Verdict;
    ChatLimiter limit(2, 1000);
    constexpr qint64 t0 = 9'000'000;
    // Fifty players more than the limiter remembers.
    const int64_t many = static_cast<int64_t>(ChatLimiter::kMaxPlayers) + 50;
    for (int64_t a = 1; a <= many; ++a) {
        // A newcomer gets the full burst of two even when the table is full and someone else has
        // to be forgotten.
        ASSERT_EQ(limit.allow(a, t0), V::Take);
        ASSERT_EQ(limit.allow(a, t0), V::Take);
    }
    EXPECT_EQ(limit.players(), ChatLimiter::kMaxPlayers);
    // The latest are still held to their burst.
    EXPECT_EQ(limit.allow(many, t0), V::DropAndTell);
    // Once their bursts are full again, they make room for new ones.
    EXPECT_EQ(limit.allow(many + 1, t0 + 2000), V::Take);
    // After 2000 milliseconds at one line per 1000, the bursts of two are full. Such an entry says
    // no more than having none, so they all go and only the new player's is left.
    EXPECT_EQ(limit.players(), 1u);
}

namespace {
// Sent without a speaker, so there is no '>' in it.
constexpr const char* kTooFast = "s:Pesan terlalu cepat. Tunggu sebentar, lalu kirim lagi.;";

// With an hour between lines nothing is refilled while a test runs, and exactly three lines per
// player get through. The burst is set here, so the base's large one is not wanted.
struct ChatFlood : Chat {
    void adjust(ServerOptions& o) override {
        o.chatBurst = 3;
        o.chatIntervalSeconds = 3600;
    }
};
} // namespace

TEST_F(ChatFlood, LinesBeyondTheBurstAreNeitherKeptNorShownAndThePlayerIsToldOnce) {
    attachOperator();
    auto budi = login();
    for (int i = 1; i <= 6; ++i)
        budi->send(chat("budi", "baris " + std::to_string(i)));
    // The first message to arrive is the notice: with an operator attached the bot does not answer
    // the three lines before it. The fifth and sixth lines are dropped without another notice.
    EXPECT_EQ(budi->next(), kTooFast);
    EXPECT_TRUE(budi->quiet(300));
    const std::vector<std::string> three = {"budi> baris 1", "budi> baris 2", "budi> baris 3"};
    EXPECT_EQ(printed, three);
    EXPECT_EQ(kept("budi"),
              (std::vector<std::string>{"budi>baris 1", "budi>baris 2", "budi>baris 3"}));
    // Empty lines and lines in another's name use none of a burst.
    auto dewi = login("dewi", "sandi");
    // Had these two used up the burst, only one of dewi's next lines would be answered.
    for (const std::string& nothing : {chat("dewi", "   "), chat("budi", "bukan dewi")})
        dewi->send(nothing);
    // With the bot answering: each line taken is answered, the one beyond is told.
    detachOperator();
    for (int i = 1; i <= 4; ++i)
        dewi->send(chat("dewi", "halo " + std::to_string(i)));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(dewi->next(), "s:CS-Mira>Halo dewi, ada yang bisa kami bantu?;") << i;
    EXPECT_EQ(dewi->next(), kTooFast);
    EXPECT_TRUE(dewi->quiet(200));
    // Three lines and the bot's three answers; neither the dropped line nor the notice is kept.
    EXPECT_EQ(kept("dewi").size(), 6u);
    // Nothing was added since budi's lines, as dewi's came with no operator attached.
    EXPECT_EQ(printed, three);
}

TEST(ConsoleOutput, AFullQueueDropsLinesAndCountsThemOnceThereIsRoom) {
    // Lines of 100 bytes with their end, into a pipe filled beforehand that nobody reads yet.
    auto line = [](int i) {
        std::string s = "baris " + std::to_string(i) + " ";
        // Padded with dots to 99 characters whatever the number's width; the newline makes it 100.
        s.resize(99, '.');
        return s;
    };
    struct Case {
        size_t most; // bytes the queue holds
        int queued;  // lines of the twelve that wait
        const char* note;
    };
    // Only whole lines are queued: 999 bytes hold nine, 1000 and 1001 hold ten, 1200 hold all
    // twelve. A line that fits exactly is taken, and a single lost line is counted in the
    // singular.
    const Case cases[] = {
        {.most = 999,
         .queued = 9,
         .note = "mvserver: 3 lines dropped: the console did not keep up"},
        {.most = 1000,
         .queued = 10,
         .note = "mvserver: 2 lines dropped: the console did not keep up"},
        {.most = 1001,
         .queued = 10,
         .note = "mvserver: 2 lines dropped: the console did not keep up"},
        {.most = 1100,
         .queued = 11,
         .note = "mvserver: 1 line dropped: the console did not keep up"},
        {.most = 1200, .queued = 12, .note = nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.most);
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        ::fcntl(fds[0], F_SETPIPE_SZ, 4096);
        // Filled through a descriptor of its own, which leaves the one written as it was.
        const int filler = ::open(("/proc/self/fd/" + std::to_string(fds[1])).c_str(),
                                  O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(filler, 0);
        size_t filled = 0;
        // Writes until the pipe takes no more: the descriptor does not block, so a full pipe gives
        // -1 and ends the loop. filled counts the '#' bytes that will be read before any line.
        for (ssize_t n = 1; n > 0; filled += n > 0 ? static_cast<size_t>(n) : 0)
            n = ::write(filler, std::string(512, '#').data(), 512);
        ::close(filler);
        {
            // In a block of its own, so the output is gone before the pipe's ends are closed.
            ConsoleOutput out(fds[1], k.most);
            for (int i = 0; i < 12; ++i)
                out.write(line(i));
            // The pipe is full and nobody reads, so every accepted line is still waiting at this
            // point.
            EXPECT_EQ(out.queued(), static_cast<size_t>(k.queued) * 100);
            // Read as a person would: what was queued follows in order, then the count.
            std::string got;
            auto readSome = [&] {
                char buffer[4096];
                // Without O_NONBLOCK the read would hang once the pipe is empty, and waitUntil()
                // could never give up.
                const int flags = ::fcntl(fds[0], F_GETFL);
                ::fcntl(fds[0], F_SETFL, flags | O_NONBLOCK);
                for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
                    got.append(buffer, static_cast<size_t>(n));
            };
            // What must come last: the count if lines were dropped, otherwise the twelfth line.
            const std::string end = k.note ? std::string(k.note) + "\n" : line(11) + "\n";
            ASSERT_TRUE(test::waitUntil([&] {
                readSome();
                return got.ends_with(end);
            })) << got.substr(filled);
            // Written once the queue has drained. It shows that lines are taken again and that the
            // count is not repeated.
            out.write("sesudahnya");
            ASSERT_TRUE(test::waitUntil([&] {
                readSome();
                return got.ends_with("sesudahnya\n");
            }));
            std::string expected(filled, '#');
            // The lines that survive are the first ones, so a full queue turns away new lines and
            // does not push out old ones.
            for (int i = 0; i < k.queued; ++i)
                expected += line(i) + "\n";
            if (k.note)
                expected += std::string(k.note) + "\n";
            EXPECT_EQ(got, expected + "sesudahnya\n");
        }
        ::close(fds[0]);
        ::close(fds[1]);
    }
}

TEST(ConsoleOutput, AReaderThatWentAwayEndsNothing) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    // The loop writes 100 lines of 101 bytes with their newline, about ten times what this queue
    // may hold.
    ConsoleOutput out(fds[1], 1000);
    ::close(fds[0]);
    // Writing where nobody reads raises no signal and keeps nothing.
    for (int i = 0; i < 100; ++i)
        out.write(std::string(100, 'x'));
    // Zero means the lines were thrown away, not held for a reader who cannot return.
    EXPECT_EQ(out.queued(), 0u);
    ::close(fds[1]);
}
