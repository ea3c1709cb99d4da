// The client program driven as a player drives it: real X key and mouse events (xdotool) on
// an X server of its own (Xvfb), against a server the test scripts. Windows are opened,
// closed and opened again, and boxes are left open while the server keeps talking.
#include "protocol/replies.h"
#include "tests/e2e/server_rig.h"
#include "tests/lobby/lobby_records.h"
#include "tests/support/http_file_server.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QString g_display;
// With a window manager the keys go where the player's would: to the window that has the
// focus, which must be the one the journey expects. Without one the test puts the focus there.
bool g_windowManager = false;

// What xdotool says about a visible top-level window.
struct Window {
    QString id;
    QString name;
    QSize size;
};

QString xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(10000);
    QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    while (out.endsWith('\n'))
        out.chop(1); // a window's name may begin with a blank: keep it
    return out;
}

QString xprop(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xprop"), args);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

std::vector<Window> visibleWindows() {
    std::vector<Window> out;
    const QString ids = xdotool({"search", "--onlyvisible", "--name", "."});
    for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
        Window w{id, xdotool({"getwindowname", id}), {}};
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)"))
                .match(xdotool({"getwindowgeometry", id}));
        if (m.hasMatch())
            w.size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        out.push_back(w);
    }
    return out;
}

std::vector<Window> windowsNamed(const QString& name) {
    std::vector<Window> out;
    for (const Window& w : visibleWindows()) {
        if (w.name == name)
            out.push_back(w);
    }
    return out;
}

struct Journey : ::testing::Test {
    mv::test::ScriptedPeer peer;
    QTemporaryDir runtime;
    QProcess client;

    void SetUp() override {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", g_display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        // The user's settings, the class registry among them, are the test's own.
        env.insert("XDG_CONFIG_HOME", runtime.filePath("config"));
        env.insert("MIRELVANTA_SERVER_HOST", "127.0.0.1");
        env.insert("MIRELVANTA_SERVER_PORT", QString::number(peer.port()));
        client.setProcessEnvironment(env);
        client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    void TearDown() override {
        if (client.state() != QProcess::NotRunning) {
            client.kill();
            client.waitForFinished(5000);
        }
    }

    // Starts the client logged in by its command line; the server lets the player in.
    void startLoggedIn(const QString& program = MV_CLIENT_BINARY) {
        client.start(program, {"budi{}rahasia"});
        ASSERT_TRUE(peer.waitForMessages(1, 15000));
        ASSERT_EQ(peer.received()[0].rfind("i:budi;rahasia;31;", 0), 0u);
        peer.clearReceived();
        peer.send(mv::protocol::encode(mv::protocol::LoginReply{.code = "2",
                                                                .credit = "0",
                                                                .balance = "50000",
                                                                .message = "Selamat datang",
                                                                .status = "01"}));
        ASSERT_TRUE(waitForWindow("Pengumuman"));
    }
    bool waitForWindow(const QString& name, int timeoutMs = 10000) {
        return mv::test::waitUntil([&] { return !windowsNamed(name).empty(); }, timeoutMs);
    }
    bool waitUntilGone(const QString& name, int timeoutMs = 10000) {
        return mv::test::waitUntil([&] { return windowsNamed(name).empty(); }, timeoutMs);
    }
    // The table window: titled like the login window, but the larger of the two.
    QString tableWindow() {
        for (const Window& w : windowsNamed("Mirelvanta")) {
            if (w.size.width() > 400)
                return w.id;
        }
        return {};
    }
    // Keys typed into a window, as the keyboard delivers them.
    void keys(const QString& window, const QStringList& sequence) {
        ASSERT_FALSE(window.isEmpty());
        focus(window);
        mv::test::settle(100);
        for (const QString& k : sequence) {
            xdotool({"key", "--clearmodifiers", k});
            // A menu opened from the keyboard takes a moment to come up.
            mv::test::settle(k.startsWith("alt+") ? 600 : 150);
        }
    }
    // The player clicks a window to bring it to the front and type into it.
    void activate(const QString& window) {
        xdotool({g_windowManager ? "windowactivate" : "windowfocus", "--sync", window});
        mv::test::settle(100);
    }
    // The window the keys go to next.
    void focus(const QString& window) {
        if (!g_windowManager) {
            xdotool({"windowfocus", "--sync", window});
            return;
        }
        const bool active =
            mv::test::waitUntil([&] { return xdotool({"getactivewindow"}) == window; }, 5000);
        EXPECT_TRUE(active)
            << "the keyboard is at \""
            << xdotool({"getwindowname", xdotool({"getactivewindow"})}).toStdString()
            << "\", not at \"" << xdotool({"getwindowname", window}).toStdString() << "\"";
    }
    void keysTo(const QString& name, const QStringList& sequence) {
        const std::vector<Window> found = windowsNamed(name);
        ASSERT_FALSE(found.empty()) << name.toStdString();
        keys(found.back().id, sequence);
    }
    std::vector<std::string> sent(size_t count, int timeoutMs = 5000) {
        EXPECT_TRUE(peer.waitForMessages(count, timeoutMs))
            << "the client sent " << peer.received().size() << " of " << count;
        mv::test::settle(100);
        std::vector<std::string> out = peer.received();
        peer.clearReceived();
        return out;
    }
    static void shot(const char* name) {
        if (!qEnvironmentVariableIsSet("MV_SHOT_DIR"))
            return;
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir(qEnvironmentVariable("MV_SHOT_DIR")).filePath(QString::fromLatin1(name) + ".png"));
    }
    static std::string lobbyList() {
        using mv::test::lobbyRecord;
        return lobbyRecord(1, "", {5000, 3000, 2000, 1000}, "\x65/") +
               lobbyRecord(2, mv::test::seated(1, "RAJA"), {5010, 3005, 2005, 1000}, "/") +
               lobbyRecord(3, "", {5020, 3010, 2010, 1002}, "/\x91");
    }
};

} // namespace

// Play > Pilih Meja, "Batal" (Esc), Play > Pilih Meja again: the second opening asks for the
// list and seats the player. The options window, opened and closed twice, leaves the table
// usable.
TEST_F(Journey, LobbyAndOptionsOpenedTwiceThenASeat) {
    startLoggedIn();
    keysTo("Pengumuman", {"Return"});
    ASSERT_TRUE(waitUntilGone("Pengumuman"));
    const QString table = tableWindow();
    ASSERT_FALSE(table.isEmpty());

    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        keys(table, {"alt+p", "Return"});
        ASSERT_TRUE(waitForWindow("Pilih meja"));
        EXPECT_EQ(sent(1), std::vector<std::string>{"a:500"});
        peer.send("a:" + lobbyList());
        mv::test::settle(300);
        if (opening == 1) {
            shot("lobby_first");
            keysTo("Pilih meja", {"Escape"});
            ASSERT_TRUE(waitUntilGone("Pilih meja"));
        }
    }
    shot("lobby_second");
    keysTo("Pilih meja", {"Return"}); // the first row is chosen: a free table
    EXPECT_EQ(sent(1), std::vector<std::string>{"b:1;BUDI"});
    peer.send("b:102");
    ASSERT_TRUE(waitUntilGone("Pilih meja"));

    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        keys(table, {"alt+a", "Return"});
        ASSERT_TRUE(waitForWindow(" Pilihan"));
        keysTo(" Pilihan", {"Escape"});
        ASSERT_TRUE(waitUntilGone(" Pilihan"));
    }

    // The table takes keys again: a coin-in goes out.
    keys(table, {"equal"});
    EXPECT_EQ(sent(1), std::vector<std::string>{"v:"});
    peer.send("h:200;49800");
    mv::test::settle(500);
    shot("table_seated");
    EXPECT_EQ(client.state(), QProcess::Running);
}

// A notice box stays open while the server sends more: a second notice comes up over it, and
// the closing notice closes the connection behind both; the program ends when they are closed.
TEST_F(Journey, NoticeBoxLeftOpenWhileTheServerKeepsTalking) {
    startLoggedIn();
    keysTo("Pengumuman", {"Return"});
    ASSERT_TRUE(waitUntilGone("Pengumuman"));

    peer.send("u:pesan pertama;1");
    ASSERT_TRUE(mv::test::waitUntil([&] { return windowsNamed("Mirelvanta").size() == 2; }));
    peer.send("u:pesan kedua;1");
    ASSERT_TRUE(mv::test::waitUntil([&] { return windowsNamed("Mirelvanta").size() == 3; }))
        << "the second notice waited behind the first";
    peer.send("u:server ditutup;2");
    ASSERT_TRUE(waitForWindow("PERHATIAN"));
    EXPECT_TRUE(peer.waitForDisconnect(5000)); // closed while the first boxes are still open
    shot("boxes_open");
    EXPECT_EQ(windowsNamed("Mirelvanta").size(), 3u);

    keysTo("PERHATIAN", {"Return"});
    EXPECT_TRUE(mv::test::waitUntil([&] { return client.state() == QProcess::NotRunning; }));
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
}

// With reconnecting on, the server drops the connection at the table: the caption (strip
// off) and then the strip say the client reconnects, it logs in again by itself and the seat
// comes back; at the second drop Esc gives the lost-connection box, and Enter ends the program.
TEST_F(Journey, DroppedAtTheTableTheClientComesBackThenEscEndsIt) {
    QProcessEnvironment env = client.processEnvironment();
    env.insert("MIRELVANTA_RECONNECT", "1");
    client.setProcessEnvironment(env);
    client.start(MV_CLIENT_BINARY, {"budi{}rahasia"});
    const auto seated = [&] {
        ASSERT_TRUE(peer.waitForMessages(1, 15000));
        ASSERT_EQ(peer.received()[0].rfind("i:budi;rahasia;31;", 0), 0u) << peer.received()[0];
        peer.clearReceived();
        peer.send(mv::protocol::encode(mv::protocol::LoginReply{.code = "4",
                                                                .credit = "2000",
                                                                .balance = "50000",
                                                                .message = "Lanjutkan",
                                                                .table = "102",
                                                                .tableValue = "100",
                                                                .jackpot1 = "9",
                                                                .jackpot2 = "8",
                                                                .jackpot3 = "7",
                                                                .jackpot4 = "6",
                                                                .status = "02"}));
        const std::vector<std::string> seat = sent(1);
        ASSERT_EQ(seat.size(), 1u);
        EXPECT_EQ(QString::fromStdString(seat[0]).toLower(), "b:102;budi");
        peer.send("b:102");
    };
    seated();
    ASSERT_TRUE(mv::test::waitUntil([&] { return !tableWindow().isEmpty(); }));
    const QString table = tableWindow();
    keys(table, {"F7"}); // the running text goes to the caption
    const QString notice =
        QStringLiteral("Koneksi terputus. Menyambung ulang, percobaan ke-1... (Esc: berhenti)");

    peer.close();
    EXPECT_TRUE(mv::test::waitUntil(
        [&] {
            return xdotool({"getwindowname", table}) == "Mirelvanta " + notice;
        },
        5000))
        << xdotool({"getwindowname", table}).toStdString();
    shot("rejoin_caption");
    // A second after the drop the client is back by itself, with the name and password typed.
    seated();
    EXPECT_TRUE(mv::test::waitUntil(
        [&] {
            return xdotool({"getwindowname", table}) == "Mirelvanta";
        },
        5000));
    keys(table, {"equal"}); // the table takes keys again
    EXPECT_EQ(sent(1), std::vector<std::string>{"v:"});
    peer.send("h:4000;48000");
    keys(table, {"F7"});

    peer.close();
    mv::test::settle(400);
    shot("rejoin_strip");
    EXPECT_EQ(client.state(), QProcess::Running);
    keys(table, {"Escape"});
    ASSERT_TRUE(waitForWindow("Error"));
    keysTo("Error", {"Return"});
    EXPECT_TRUE(mv::test::waitUntil([&] { return client.state() == QProcess::NotRunning; }));
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
}

// A server that floods the player with ten thousand notices while the welcome notice is open:
// the client stays up and connected with at most three boxes open at once, the player reads
// them away with Enter (the ones that waited come up in their turn), and the table then
// answers the keyboard as before.
TEST_F(Journey, AFloodOfNoticesLeavesTheClientUsable) {
    startLoggedIn();
    const auto boxes = [&] {
        std::vector<Window> out;
        for (const Window& w : windowsNamed("Mirelvanta")) {
            if (w.size.width() <= 400)
                out.push_back(w);
        }
        return out;
    };
    std::vector<std::string> flood;
    for (int i = 0; i < 10000; ++i)
        flood.push_back("u:Pemberitahuan " + std::to_string(i) + ";");
    for (size_t from = 0; from < flood.size(); from += 500)
        peer.sendAll({flood.begin() + static_cast<std::ptrdiff_t>(from),
                      flood.begin() + static_cast<std::ptrdiff_t>(from + 500)});
    // A chat line behind them loads the (hidden) chat, which asks for its operator: once that
    // question comes, everything before it has been read.
    peer.send("s:CS-Mira>halo;1");
    EXPECT_TRUE(mv::test::waitUntil(
        [&] {
            const std::vector<std::string> r = peer.received();
            return std::find(r.begin(), r.end(), "ma:") != r.end() || boxes().size() > 3;
        },
        60000));
    EXPECT_EQ(boxes().size(), 3u);
    peer.send("ma:CS-Mira"); // the chat stops asking
    shot("notice_flood");

    // Three open and the thirty-two that waited: each Enter closes the one in front.
    int read = 0;
    while (!boxes().empty() && read < 100) {
        keys(boxes().back().id, {"Return"});
        ++read;
        EXPECT_LE(boxes().size(), 3u);
    }
    EXPECT_EQ(read, 35);
    EXPECT_EQ(client.state(), QProcess::Running);
    EXPECT_TRUE(peer.connected());

    peer.clearReceived();
    activate(windowsNamed("Pengumuman").front().id);
    keysTo("Pengumuman", {"Return"});
    ASSERT_TRUE(waitUntilGone("Pengumuman"));
    keys(tableWindow(), {"alt+p", "Return"});
    ASSERT_TRUE(waitForWindow("Pilih meja"));
    std::vector<std::string> requests = sent(1);
    std::erase_if(requests, [](const std::string& r) { return r == "y:" || r == "ma:"; });
    EXPECT_EQ(requests, std::vector<std::string>{"a:500"});
}

// An update notice while the welcome notice is still open, and no updater beside the client:
// the player is told to download by hand, twice told changes nothing, and OK ends the client.
TEST_F(Journey, UpdateNoticeWithoutAnUpdaterEndsAfterTheManualDownloadBox) {
    QTemporaryDir install;
    const QString program = install.filePath("mirelvanta");
    ASSERT_TRUE(QFile::copy(MV_CLIENT_BINARY, program));
    startLoggedIn(program);
    const size_t before = windowsNamed("Mirelvanta").size();
    const std::string notice = "au:http://127.0.0.1:9/c.bin;100;https://mirelvanta.example/unduh";
    peer.send(notice);
    peer.send(notice);
    ASSERT_TRUE(
        mv::test::waitUntil([&] { return windowsNamed("Mirelvanta").size() == before + 1; }));
    shot("update_failed_box");
    mv::test::settle(300);
    EXPECT_EQ(windowsNamed("Mirelvanta").size(), before + 1) << "one box for two notices";
    keys(windowsNamed("Mirelvanta").back().id, {"Return"});
    EXPECT_TRUE(mv::test::waitUntil([&] { return client.state() == QProcess::NotRunning; }));
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
}

// The Bank menu from the keyboard: a withdrawal typed and confirmed, the transfer window opened
// and closed, the withdrawal window opened a second time (empty again), a notice of an incoming
// transfer arriving while it is open, and the bonus window moving the bonus.
TEST_F(Journey, BankWindowsFromTheKeyboardOpenedTwice) {
    using mv::protocol::encodeBankRecord;
    startLoggedIn();
    keysTo("Pengumuman", {"Return"});
    ASSERT_TRUE(waitUntilGone("Pengumuman"));
    const QString table = tableWindow();
    ASSERT_FALSE(table.isEmpty());
    // "&Bank" shares its letter with "&Bantuan": reach it from the File menu.
    const QStringList bankMenu = {"alt+f", "Right", "Right", "Right"};
    const std::string history = encodeBankRecord("2026-12-13 21:05:09", "WDR0", "budi", "25000") +
                                encodeBankRecord("2026-12-12 08:30:00", "TR FR", "dewi", "1500");
    const QString withdrawal = QStringLiteral("Tarik (Cancel) Deposit Anda");

    keys(table, bankMenu + QStringList{"Return"});
    ASSERT_TRUE(waitForWindow(withdrawal));
    EXPECT_EQ(sent(1), std::vector<std::string>{"o:"});
    peer.send("o:1;1234567890;;" + history);
    mv::test::settle(300);
    keysTo(withdrawal, {"p", "w", "Return", "2", "0", "0", "0", "Return"});
    ASSERT_TRUE(waitForWindow("Konfirmasi"));
    shot("bank_withdrawal_question");
    keysTo("Konfirmasi", {"Return"}); // Yes
    EXPECT_EQ(sent(1), std::vector<std::string>{"p:2000;pw"});
    peer.send("p:1;48000;");
    ASSERT_TRUE(waitForWindow("Info Tarik Deposit"));
    EXPECT_TRUE(windowsNamed(withdrawal).empty()); // closed by the answer
    keysTo("Info Tarik Deposit", {"Return"});
    ASSERT_TRUE(waitUntilGone("Info Tarik Deposit"));

    keys(table, bankMenu + QStringList{"Down", "Return"});
    ASSERT_TRUE(waitForWindow("Transfer Deposit Antar Pemain"));
    EXPECT_EQ(sent(1), std::vector<std::string>{"o:"});
    peer.send("o:1;1234567890;;" + history + history);
    mv::test::settle(300);
    shot("bank_transfer");
    keysTo("Transfer Deposit Antar Pemain", {"Escape"});
    ASSERT_TRUE(waitUntilGone("Transfer Deposit Antar Pemain"));

    keys(table, bankMenu + QStringList{"Return"});
    ASSERT_TRUE(waitForWindow(withdrawal));
    EXPECT_EQ(sent(1), std::vector<std::string>{"o:"});
    peer.send("r:@Anda menerima transfer deposit sebesar 500c dari DEWI;48500;");
    ASSERT_TRUE(waitForWindow("Info"));
    keysTo("Info", {"Return"});
    ASSERT_TRUE(waitUntilGone("Info"));
    peer.send("o:1;1234567890;;" + history);
    mv::test::settle(300);
    shot("bank_withdrawal_second");
    keysTo(withdrawal, {"Escape"});
    ASSERT_TRUE(waitUntilGone(withdrawal));

    keys(table, bankMenu + QStringList{"Down", "Down", "Return"});
    ASSERT_TRUE(waitForWindow("Transfer Infiniti Credit"));
    EXPECT_EQ(sent(1), std::vector<std::string>{"bnc:"});
    peer.send("bnc:1250");
    mv::test::settle(300);
    shot("bonus");
    keysTo("Transfer Infiniti Credit", {"Return"}); // the default button
    ASSERT_TRUE(waitForWindow("Konfirmasi"));
    keysTo("Konfirmasi", {"Return"});
    EXPECT_EQ(sent(1), std::vector<std::string>{"tbc:"});
    EXPECT_TRUE(waitUntilGone("Transfer Infiniti Credit"));
    peer.send("tbc:1;Infiniti credit sudah masuk ke saldo Anda.\r\nSaldo sekarang = ;49750");
    ASSERT_TRUE(waitForWindow("Info"));
    keysTo("Info", {"Return"});
    ASSERT_TRUE(waitUntilGone("Info"));

    // The table takes its keys again.
    keys(table, bankMenu + QStringList{"Return"});
    ASSERT_TRUE(waitForWindow(withdrawal));
    EXPECT_EQ(sent(1), std::vector<std::string>{"o:"});
    EXPECT_EQ(client.state(), QProcess::Running);
}

// Bank > Histori Game from the keyboard, opened twice; the lobby's right click on a table
// brings its special results, a second answer replaces them while the window is open.
TEST_F(Journey, HistoryAndSpecialResultsWithRealEvents) {
    startLoggedIn();
    keysTo("Pengumuman", {"Return"});
    ASSERT_TRUE(waitUntilGone("Pengumuman"));
    const QString table = tableWindow();
    ASSERT_FALSE(table.isEmpty());
    const QStringList history = {"alt+f", "Right", "Right", "Right",
                                 "Down",  "Down",  "Down",  "Return"};
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        keys(table, history);
        ASSERT_TRUE(waitForWindow("Histori Game"));
        EXPECT_EQ(sent(1), std::vector<std::string>{"his:"});
        peer.send("his:13-12 21:05:09;12;200;1400;1000;2200;1|14|27|40|53|2|3;5*"
                  "13-12 21:06:00;12;50;0;2200;2150;10|11|12|13|1|20|30;1|1|J1");
        mv::test::settle(400);
        keysTo("Histori Game", {"Down"}); // the second round
        shot(opening == 1 ? "history_first" : "history_second");
        keysTo("Histori Game", {"Escape"});
        ASSERT_TRUE(waitUntilGone("Histori Game"));
    }

    keys(table, {"alt+p", "Return"});
    ASSERT_TRUE(waitForWindow("Pilih meja"));
    EXPECT_EQ(sent(1), std::vector<std::string>{"a:500"});
    peer.send("a:" + lobbyList());
    mv::test::settle(400);
    const std::vector<Window> lobby = windowsNamed("Pilih meja");
    ASSERT_FALSE(lobby.empty());
    // The first row of the grid, below the tabs and the header.
    xdotool({"mousemove", "--window", lobby.back().id, "60", "72"});
    mv::test::settle(100);
    xdotool({"click", "3"});
    EXPECT_EQ(sent(1), std::vector<std::string>{"c:1"});
    const std::string three = "c:2026-12-13 21:05:09#jRFx#budi#50#44000#1|10|11|12|13|2|3;"
                              "2026-12-13 22:00:00#NJ4Kf#dewi#100#2500#4|17|30|43|5|6|7;"
                              "2026-03-04 07:08:09#SFx#sari#200#1234567#2|3|4|5|6|55|8";
    peer.send(three);
    ASSERT_TRUE(waitForWindow("History"));
    mv::test::settle(300);
    shot("specials");
    keysTo("History", {"Up"}); // the line before the last
    peer.send("c:2026-12-14 01:02:03#5Kx#raja#10#0#1|2|3|4|5|6|7");
    mv::test::settle(300);
    EXPECT_EQ(windowsNamed("History").size(), 1u); // the same window, its list replaced
    keysTo("History", {"Escape"});
    ASSERT_TRUE(waitUntilGone("History"));
    keysTo("Pilih meja", {"Escape"});
    ASSERT_TRUE(waitUntilGone("Pilih meja"));
    EXPECT_EQ(client.state(), QProcess::Running);
}

// A stranger registers from the login window with real keys: the window opened, closed with
// Esc and opened again empty; a refused nickname sends the focus back to its box; the accepted
// registration closes the window, and the player logs in with the new name.
TEST_F(Journey, RegistrationFromTheLoginWindowThenLogIn) {
    client.start(MV_CLIENT_BINARY, QStringList{});
    ASSERT_TRUE(waitForWindow("Mirelvanta"));
    const QString login = windowsNamed("Mirelvanta").front().id;
    auto openRegistration = [&] {
        xdotool({"mousemove", "--window", login, "20", "12", "click", "1"});
        ASSERT_TRUE(waitForWindow("Register"));
    };
    auto type = [&](const QString& text) {
        xdotool({"type", "--delay", "40", text});
        mv::test::settle(150);
    };
    openRegistration();
    type("tamu");
    keysTo("Register", {"Escape"});
    ASSERT_TRUE(waitUntilGone("Register"));
    openRegistration();
    const QString reg = windowsNamed("Register").front().id;
    focus(reg);
    // Holder, number, nickname, phone, e-mail, password, repeat: Enter moves on to OK.
    for (const char* field :
         {"siti aminah", "5550001111", "siti77", "081234500001", "", "Mawar12", "Mawar12"}) {
        type(QString::fromLatin1(field));
        xdotool({"key", "Return"});
        mv::test::settle(150);
    }
    shot("registration_filled");
    xdotool({"key", "Return"}); // OK has the focus, and Enter presses it
    EXPECT_EQ(sent(1),
              std::vector<std::string>{
                  "rb:SITI77;081234500001;5550001111;SITI AMINAH;mawar12;MIRELVANTA;;BCA"});
    peer.send("rb:1;Nickname sudah terdaftar");
    ASSERT_TRUE(waitForWindow("Error"));
    EXPECT_TRUE(peer.waitForDisconnect(5000)); // a stranger's answer closes the connection
    keysTo("Error", {"Return"});
    ASSERT_TRUE(waitUntilGone("Error"));

    // The focus is back in the nickname box: the name typed again goes out on a new connection.
    xdotool({"key", "BackSpace"});
    type("8");
    keysTo("Register", {"Tab", "Tab", "Tab", "Tab", "Tab", "KP_Enter"});
    EXPECT_EQ(sent(1),
              std::vector<std::string>{
                  "rb:SITI78;081234500001;5550001111;SITI AMINAH;mawar12;MIRELVANTA;;BCA"});
    peer.send("rb:9;Registrasi berhasil");
    ASSERT_TRUE(mv::test::waitUntil([&] { return windowsNamed("Mirelvanta").size() == 2; }));
    shot("registration_done");
    keys(windowsNamed("Mirelvanta").back().id, {"Return"});
    ASSERT_TRUE(waitUntilGone("Register"));

    // The login window has the focus in its user-name box again.
    type("siti78");
    xdotool({"key", "Return"});
    type("mawar12");
    xdotool({"key", "Return"});
    const std::vector<std::string> loginSent = sent(1);
    ASSERT_EQ(loginSent.size(), 1u);
    EXPECT_EQ(loginSent[0].rfind("i:siti78;mawar12;31;", 0), 0u) << loginSent[0];
}

// A chat line arrives while the announcement box is still open: the chat comes up by itself,
// asks for its operator and sends what is typed; closed with Esc and opened again from the
// Bantuan menu it still holds the conversation, and the table takes keys again after it.
TEST_F(Journey, ChatComesUpDuringABoxAndKeepsItsConversation) {
    startLoggedIn();
    peer.send("s:CS-Mira>Selamat malam;");
    ASSERT_TRUE(waitForWindow("Chat Room"));
    EXPECT_EQ(sent(1), std::vector<std::string>{"ma:"});
    peer.send("ma:CS-Mira");
    // It comes up with the keyboard; the player goes back to the announcement to close it.
    focus(windowsNamed("Chat Room").front().id);
    activate(windowsNamed("Pengumuman").front().id);
    keysTo("Pengumuman", {"Return"});
    ASSERT_TRUE(waitUntilGone("Pengumuman"));

    // The announcement gave the keyboard back to the table: the player clicks the chat.
    const QString chat = windowsNamed("Chat Room").front().id;
    activate(chat);
    xdotool({"type", "--delay", "40", "halo ops"});
    mv::test::settle(150);
    xdotool({"key", "Return"});
    EXPECT_EQ(sent(1), std::vector<std::string>{"s:BUDI;CS-Mira;halo ops"});
    peer.send("s:CS-Mira>Ada yang bisa dibantu?");
    mv::test::settle(300);
    shot("chat_first");
    keys(chat, {"Escape"});
    ASSERT_TRUE(waitUntilGone("Chat Room"));

    const QString table = tableWindow();
    ASSERT_FALSE(table.isEmpty());
    keys(table, {"alt+f", "Right", "Right", "Right", "Right", "Right", "Return"});
    ASSERT_TRUE(waitForWindow("Chat Room"));
    EXPECT_TRUE(sent(0, 300).empty()); // the operator is known: nothing asked again
    mv::test::settle(300);
    shot("chat_again");
    keysTo("Chat Room", {"Escape"});
    ASSERT_TRUE(waitUntilGone("Chat Room"));
    keys(table, {"alt+p", "Return"}); // the table's menus work again
    ASSERT_TRUE(waitForWindow("Pilih meja"));
    EXPECT_EQ(sent(1), std::vector<std::string>{"a:500"});
}

// Where a window stands on the screen and how large it is, as xdotool reads it.
QRect windowRect(const QString& id) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Position: (-?\\d+),(-?\\d+).*Geometry: (\\d+)x(\\d+)"),
                           QRegularExpression::DotMatchesEverythingOption)
            .match(xdotool({"getwindowgeometry", id}));
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
            m.captured(4).toInt()};
}

// The same with the window manager's frame around it, as windows are placed by their frames.
QRect frameRect(const QString& id) {
    const QRect client = windowRect(id);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"))
            .match(xprop({"-id", id, "_NET_FRAME_EXTENTS"}));
    if (!m.hasMatch())
        return client;
    return client.adjusted(-m.captured(1).toInt(), -m.captured(3).toInt(), m.captured(2).toInt(),
                           m.captured(4).toInt());
}

// The Bantuan menu's three help windows from the keyboard, each closed and opened again: the
// keyboard and chart windows beside the table at "Layar Menengah" and centred over it at
// "Layar Besar", the charts switched by the arrow keys, the about window centred with the
// table's menus held until it is closed.
TEST_F(Journey, HelpWindowsFromTheBantuanMenu) {
    startLoggedIn();
    keysTo("Pengumuman", {"Return"});
    ASSERT_TRUE(waitUntilGone("Pengumuman"));
    const QString table = tableWindow();
    ASSERT_FALSE(table.isEmpty());
    // Alt+B is also the Bank menu's: the menu bar is walked from File instead.
    const auto bantuan = [](int down) {
        QStringList k = {"alt+f", "Right", "Right", "Right", "Right", "Right"};
        for (int i = 0; i < down; ++i)
            k << "Down";
        return k << "Return";
    };
    const auto open = [&](int down, const QString& caption) {
        keys(table, bantuan(down));
        EXPECT_TRUE(waitForWindow(caption)) << caption.toStdString();
        mv::test::settle(300);
        const std::vector<Window> found = windowsNamed(caption);
        return found.empty() ? QRect() : frameRect(found.back().id);
    };
    const auto centred = [](const QRect& w, const QRect& t) {
        return std::abs(w.center().x() - t.center().x()) <= 1 &&
               std::abs(w.center().y() - t.center().y()) <= 1;
    };

    for (const char* level : {"medium", "large"}) {
        SCOPED_TRACE(level);
        const bool medium = QLatin1String(level) == QLatin1String("medium");
        if (!medium) {
            keys(table, {"alt+v", "Down", "Return"}); // Layar Besar
            mv::test::settle(500);
        }
        const QRect t = frameRect(table);
        ASSERT_FALSE(t.isEmpty());
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(opening);
            const QRect k = open(1, "Keterangan Keyboard");
            if (medium)
                EXPECT_EQ(k.topLeft(), QPoint(t.left() + t.width(), t.top())) << k.x();
            else
                EXPECT_TRUE(centred(k, t)) << k.x() << "," << k.y();
            if (opening == 1)
                shot(medium ? "help_keyboard_beside" : "help_keyboard_centred");
            keysTo("Keterangan Keyboard", {"Escape"});
            ASSERT_TRUE(waitUntilGone("Keterangan Keyboard"));

            const QRect r = open(2, "Rumus Baca Kartu");
            EXPECT_EQ(windowRect(windowsNamed("Rumus Baca Kartu").back().id).height(), 626);
            if (medium)
                EXPECT_EQ(r.topLeft(), QPoint(t.left() + t.width(), t.top()));
            else
                EXPECT_TRUE(centred(r, t));
            if (opening == 1) {
                shot(medium ? "help_rumus_satu_beside" : "help_rumus_satu_centred");
                keysTo("Rumus Baca Kartu", {"Right"}); // Dua Step
                mv::test::settle(300);
                const std::vector<Window> found = windowsNamed("Rumus Baca Kartu");
                ASSERT_FALSE(found.empty());
                EXPECT_EQ(windowRect(found.back().id).height(), 414);
                shot(medium ? "help_rumus_dua_beside" : "help_rumus_dua_centred");
            }
            keysTo("Rumus Baca Kartu", {"Escape"});
            ASSERT_TRUE(waitUntilGone("Rumus Baca Kartu"));

            const QRect a = open(3, "Tentang Mirelvanta");
            EXPECT_TRUE(centred(a, t))
                << a.x() << "," << a.y() << " " << a.width() << "x" << a.height() << " over "
                << t.x() << "," << t.y() << " " << t.width() << "x" << t.height();
            if (opening == 1)
                shot(medium ? "help_about" : "help_about_large");
            // Held while the about window is open, even when the player clicks the table.
            activate(table);
            keys(table, {"alt+p", "Return"});
            EXPECT_FALSE(waitForWindow("Pilih meja", 600));
            activate(windowsNamed("Tentang Mirelvanta").back().id);
            keysTo("Tentang Mirelvanta", {opening == 1 ? "Return" : "Escape"});
            ASSERT_TRUE(waitUntilGone("Tentang Mirelvanta"));
        }
    }
    keys(table, {"alt+p", "Return"}); // the table's menus work again
    ASSERT_TRUE(waitForWindow("Pilih meja"));
    // The journey is long enough for heartbeats ("y:") to go out meanwhile.
    std::vector<std::string> requests = sent(1);
    std::erase(requests, std::string("y:"));
    EXPECT_EQ(requests, std::vector<std::string>{"a:500"});
}

// The icon sizes an X window carries, as the window manager reads them.
std::vector<QSize> iconSizesOf(const QString& window) {
    std::vector<QSize> out;
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("Icon \\((\\d+) x (\\d+)\\)"))
            .globalMatch(xprop({"-id", window, "_NET_WM_ICON"}));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out.emplace_back(m.captured(1).toInt(), m.captured(2).toInt());
    }
    return out;
}

// With the icon library registered, the login and table windows carry its two icons, large
// and small; without it (every other journey) they keep the program's own four sizes.
TEST_F(Journey, IconLibraryPutsItsIconsOnTheWindows) {
    QProcess reg;
    QProcessEnvironment env = client.processEnvironment();
    reg.setProcessEnvironment(env);
    reg.start(MV_REGISTER_BINARY, {MV_ICONLIB_PATH});
    ASSERT_TRUE(reg.waitForFinished(10000));
    ASSERT_EQ(reg.exitCode(), 0) << reg.readAllStandardError().toStdString();

    client.start(MV_CLIENT_BINARY, QStringList{});
    ASSERT_TRUE(waitForWindow("Mirelvanta"));
    const QString login = windowsNamed("Mirelvanta").front().id;
    const std::vector<QSize> both = {QSize(32, 32), QSize(16, 16)};
    EXPECT_TRUE(mv::test::waitUntil([&] { return iconSizesOf(login) == both; }))
        << iconSizesOf(login).size();
    client.kill();
    client.waitForFinished(5000);

    startLoggedIn();
    keysTo("Pengumuman", {"Return"});
    ASSERT_TRUE(waitUntilGone("Pengumuman"));
    const QString table = tableWindow();
    ASSERT_FALSE(table.isEmpty());
    EXPECT_TRUE(mv::test::waitUntil([&] { return iconSizesOf(table) == both; }));
}

// The server's operator announces a new program, signed on another machine with the server's
// tool and the operator's own key. The running client hands over to the updater, which fetches
// the signed manifest, downloads the program, puts it in the client's place and starts it
// without a command line. A file changed after signing is refused, and so is an older signed
// program replayed: the player is sent to the manual page and the old client stays.
TEST_F(Journey, AnnouncedUpdateReplacesTheClientAndATamperedOneIsRefused) {
    mv::test::ServerRig server(QStringLiteral("rahasia1"));
    ASSERT_TRUE(server.start({QStringLiteral("--operator")}));
    server.createAccount(QStringLiteral("budi"), QStringLiteral("1234567890"),
                         QStringLiteral("081234567"));

    QTemporaryDir web;
    QTemporaryDir operatorsMachine;
    const QString signKey = operatorsMachine.filePath("update-signing.key");
    // The new program notes that it ran, and with how many arguments.
    const QByteArray program = "#!/bin/sh\necho \"$#\" > \"$(dirname \"$0\")/started\"\n# " +
                               QByteArray(600000, 'x') + "\n";
    const auto writeFile = [](const QString& path, const QByteArray& data) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
    };
    const auto sign = [&](const QString& file, const QString& version) {
        const mv::test::AdminRun run = server.admin(
            {"--sign-key", signKey, "--sign-update", web.filePath(file), "--version", version});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return run.out;
    };
    ASSERT_TRUE(writeFile(web.filePath("client-2.bin"), program));
    const QString signing = sign("client-2.bin", "99.0");
    const QRegularExpressionMatch key =
        QRegularExpression(QStringLiteral("update_key=([0-9a-f]{64})")).match(signing);
    ASSERT_TRUE(key.hasMatch()) << signing.toStdString();
    // The same manifest beside a file changed by one byte.
    QByteArray tampered = program;
    tampered[program.size() - 2] = 'y';
    ASSERT_TRUE(writeFile(web.filePath("client-3.bin"), tampered));
    ASSERT_TRUE(QFile::copy(web.filePath("client-2.bin.sig"), web.filePath("client-3.bin.sig")));
    // A program signed for an older version than the client's.
    ASSERT_TRUE(writeFile(web.filePath("client-old.bin"), program));
    sign("client-old.bin", "1.0");

    mv::test::HttpFileServer http;
    ASSERT_TRUE(http.listen());
    http.serveDirectory(web.path());
    http.throttleAll(12000, 50); // slow enough to see the bar move

    enum class Served { Signed, Tampered, Older };
    for (const Served served : {Served::Signed, Served::Tampered, Served::Older}) {
        SCOPED_TRACE(static_cast<int>(served));
        QTemporaryDir install;
        const QString clientPath = install.filePath("mirelvanta");
        ASSERT_TRUE(QFile::copy(MV_CLIENT_BINARY, clientPath));
        ASSERT_TRUE(QFile::copy(MV_UPDATER_BINARY, install.filePath("updatemv")));
        ASSERT_TRUE(writeFile(install.filePath("mirelvanta.ini"),
                              "[operator]\nupdate_key=" + key.captured(1).toLatin1() + "\n"));
        const QByteArray oldClient = [&] {
            QFile f(clientPath);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        QProcessEnvironment env = client.processEnvironment();
        env.insert("MIRELVANTA_SERVER_PORT", QString::number(server.port()));
        client.setProcessEnvironment(env);
        client.start(clientPath, {"budi{}rahasia1"});
        ASSERT_TRUE(mv::test::waitUntil([&] { return !tableWindow().isEmpty(); }, 20000));

        const QString name = served == Served::Signed     ? "client-2.bin"
                             : served == Served::Tampered ? "client-3.bin"
                                                          : "client-old.bin";
        ASSERT_TRUE(server.console(QStringLiteral("/update %1 %2 https://mirelvanta.example/unduh")
                                       .arg(http.url("/" + name))
                                       .arg(program.size())));
        ASSERT_TRUE(mv::test::waitUntil([&] { return client.state() == QProcess::NotRunning; }));
        EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
        ASSERT_TRUE(waitForWindow("updatemv"));
        if (served == Served::Signed) {
            mv::test::settle(400);
            shot("updater-mid-download");
            ASSERT_TRUE(mv::test::waitUntil(
                [&] { return QFileInfo(install.filePath("started")).size() > 0; }, 20000));
            QFile started(install.filePath("started"));
            ASSERT_TRUE(started.open(QIODevice::ReadOnly));
            EXPECT_EQ(started.readAll(), "0\n"); // no command line: the player logs in again
            QFile replaced(clientPath);
            ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
            EXPECT_EQ(replaced.readAll(), program);
            EXPECT_TRUE(waitUntilGone("updatemv"));
        } else {
            // The failure box over the updater's window, nothing replaced; OK ends the updater.
            ASSERT_TRUE(
                mv::test::waitUntil([&] { return windowsNamed("updatemv").size() == 2; }, 20000));
            shot(served == Served::Tampered ? "updater-refused" : "updater-refused-older");
            keys(windowsNamed("updatemv").back().id, {"Return"});
            EXPECT_TRUE(waitUntilGone("updatemv"));
            EXPECT_FALSE(QFile::exists(install.filePath("started")));
            QFile kept(clientPath);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), oldClient);
            EXPECT_FALSE(QFile::exists(install.filePath("update.tmp")));
            // The older one is refused on its manifest, before its file is asked for.
            EXPECT_EQ(http.requestCount("/" + name), served == Served::Tampered ? 1 : 0);
            EXPECT_EQ(http.requestCount("/" + name + ".sig"), 1);
        }
    }
    // Nothing about signing was made beside the server's database.
    EXPECT_FALSE(
        QFileInfo::exists(QFileInfo(server.dbPath()).dir().filePath("update_signing.key")));
}

// The rows of a table window's picture that its marquee strip fills (mostly the strip's blue,
// whatever text crosses them), and how many white pixels of text they hold.
struct StripRows {
    int top = -1;
    int height = 0;
    int whitePixels = 0;
};
StripRows stripRows(const QImage& picture) {
    StripRows strip;
    for (int y = 0; y < picture.height(); ++y) {
        int blue = 0;
        int white = 0;
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            blue += c == QColor(72, 118, 163) ? 1 : 0;
            white += c.red() > 200 && c.green() > 200 && c.blue() > 200 ? 1 : 0;
        }
        if (blue * 2 < picture.width()) {
            if (strip.top >= 0)
                break;
            continue;
        }
        if (strip.top < 0)
            strip.top = y;
        ++strip.height;
        strip.whitePixels += white;
    }
    return strip;
}

// A big win announced by the server scrolls into the strip from the right; at "Layar Besar"
// the strip is taller and the text larger, and with the strip off (F7) it runs in the caption.
TEST_F(Journey, TickerMarqueeAtTwoZoomLevelsAndInTheCaption) {
    startLoggedIn();
    keysTo("Pengumuman", {"Return"});
    ASSERT_TRUE(waitUntilGone("Pengumuman"));
    const QString table = tableWindow();
    ASSERT_FALSE(table.isEmpty());
    const auto picture = [&] {
        return QGuiApplication::primaryScreen()->grabWindow(table.toULongLong()).toImage();
    };
    const StripRows blank = stripRows(picture());
    ASSERT_EQ(blank.height, 20);
    EXPECT_EQ(blank.whitePixels, 0);

    // The sound system is loaded with the first piece of win music, not at the start.
    const auto mapped = [&](const char* library) {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(client.processId()));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
    };
    EXPECT_FALSE(mapped("libQt6Multimedia"));
    EXPECT_FALSE(mapped("libmirelvanta-music"));
    peer.send("t:meja 12 budi dapat jp royal flush 40000");
    EXPECT_TRUE(mv::test::waitUntil(
        [&] { return mapped("libmirelvanta-music") && mapped("libQt6Multimedia"); }, 10000));
    // The text comes in at the right edge after its lead-in, then moves left.
    ASSERT_TRUE(mv::test::waitUntil([&] { return stripRows(picture()).whitePixels > 0; }, 10000));
    mv::test::settle(12000);
    shot("ticker_level2");
    EXPECT_GT(stripRows(picture()).whitePixels, 300);

    keys(table, {"alt+v", "Down", "Return"}); // Layar Besar
    mv::test::settle(800);
    shot("ticker_level3");
    const StripRows large = stripRows(picture());
    EXPECT_EQ(large.height, 25);
    EXPECT_GT(large.whitePixels, 300);

    keys(table, {"F7"});
    EXPECT_TRUE(mv::test::waitUntil(
        [&] {
            return xdotool({"getwindowname", table}).startsWith("Mirelvanta ") &&
                   xdotool({"getwindowname", table}).contains("FLUSH");
        },
        3000))
        << xdotool({"getwindowname", table}).toStdString();
    EXPECT_EQ(stripRows(picture()).height, 0); // no strip
    keys(table, {"F7"});
    EXPECT_TRUE(mv::test::waitUntil(
        [&] {
            return xdotool({"getwindowname", table}) == "Mirelvanta";
        },
        3000));
    EXPECT_TRUE(mv::test::waitUntil([&] { return stripRows(picture()).whitePixels > 0; }, 3000));
    EXPECT_EQ(client.state(), QProcess::Running);
}

int main(int argc, char** argv) {
    int display = 90;
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)) ||
           QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
        ++display;
    g_display = QStringLiteral(":%1").arg(display);
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"),
               {g_display, "-screen", "0", "1600x1200x24", "-nolisten", "tcp"});
    if (!xvfb.waitForStarted(5000)) {
        std::fprintf(stderr, "journeys: Xvfb did not start\n");
        return 1;
    }
    for (int i = 0; i < 100 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display));
         ++i)
        QThread::msleep(50);
    qputenv("DISPLAY", g_display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QProcess windowManager;
    QTemporaryDir wmHome;
    for (int i = 1; i < argc; ++i)
        g_windowManager |= std::string_view(argv[i]) == "--window-manager";
    if (g_windowManager) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", wmHome.filePath("config"));
        env.insert("XDG_CACHE_HOME", wmHome.filePath("cache"));
        windowManager.setProcessEnvironment(env);
        windowManager.start(QStringLiteral("openbox"), {"--sm-disable"});
        // Ready once it has announced itself on the root window.
        const bool ready = windowManager.waitForStarted(5000) && [&] {
            for (int i = 0; i < 100; ++i) {
                if (xprop({"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"))
                    return true;
                QThread::msleep(50);
            }
            return false;
        }();
        if (!ready) {
            std::fprintf(stderr, "journeys: the window manager did not start\n");
            xvfb.terminate();
            xvfb.waitForFinished(5000);
            return 1;
        }
    }
    int status = 1;
    {
        QGuiApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    if (g_windowManager) {
        windowManager.terminate();
        windowManager.waitForFinished(5000);
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return status;
}
