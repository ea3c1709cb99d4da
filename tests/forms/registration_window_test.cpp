// The registration window as a stranger uses it from the login window and a player uses it
// for a friend from the table, answered by a scripted server.
#include "tests/support/accessible_walk.h"
#include "tests/support/account_rig.h"

#include <QLabel>
#include <QStringList>
#include <gtest/gtest.h>

using namespace mv;
using test::ShownBox;

namespace {

const char* const kCannotConnect = "Tidak dapat terkoneksi, silakan periksa koneksi internet Anda";

struct Entries {
    const char* sponsor;
    const char* holder;
    const char* number;
    const char* nick;
    const char* phone;
    const char* email;
    const char* pass1;
    const char* pass2;
};
constexpr Entries kValid{test::AccountRig::kSponsor,
                         "BUDI SANTOSO",
                         "1234567",
                         "BUDI",
                         "0812345678",
                         "",
                         "abcde1",
                         "abcde1"};

std::vector<std::string> fieldsOf(const std::string& message) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = message.find(';', from)) != std::string::npos; from = at + 1)
        out.push_back(message.substr(from, at - from));
    out.push_back(message.substr(from));
    return out;
}

struct RegistrationWindow : test::AccountRig {
    QPointer<forms::frmDaftar> openFromLogin() {
        QTest::mouseClick(loginWindow->pbDaftar, Qt::LeftButton);
        return registrationWindow();
    }

    static void fill(forms::frmDaftar* w, const Entries& e) {
        put(w->txtSponsor, QString::fromLatin1(e.sponsor));
        put(w->txtNamaRek, QString::fromLatin1(e.holder));
        put(w->txtNoRek, QString::fromLatin1(e.number));
        put(w->txtNick, QString::fromLatin1(e.nick));
        put(w->txtHP, QString::fromLatin1(e.phone));
        put(w->txtEmail, QString::fromLatin1(e.email));
        put(w->txtPass1, QString::fromLatin1(e.pass1));
        put(w->txtPass2, QString::fromLatin1(e.pass2));
    }

    // The login window's user name and password, and its login.
    void logIn() {
        put(loginWindow->txtUserName, "budi");
        put(loginWindow->txtPassword, "rahasia1");
        login->DoLogin();
    }

    // OK, and the request the watchdog sends on a new connection.
    void submitOverNewConnection(forms::frmDaftar* w, size_t sentBefore) {
        w->cmdOk->click();
        ASSERT_TRUE(peer.waitForMessages(sentBefore + 1));
        ASSERT_TRUE(test::waitUntil([&] { return peer.connected(); }));
    }
};

// The server is down: nothing listens where the client connects.
struct RegistrationOffline : RegistrationWindow {
    quint16 serverPort() override { return closedPort(); }
};

} // namespace

TEST_F(RegistrationWindow, ControlsWhenOpenedFromTheLoginWindow) {
    QPointer<forms::frmDaftar> w = openFromLogin();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(loginWindow->isEnabled());
    EXPECT_EQ(w->windowTitle(), "Register");
    EXPECT_EQ(w->Frame1->title(), "Data Pemain Baru");
    QStringList labels;
    for (const QLabel* l : w->Frame1->findChildren<QLabel*>())
        labels << l->text();
    EXPECT_EQ(labels, (QStringList{"Nama BANK", "Nama sesuai dengan rekening BANK :",
                                   "Nomor rekening BANK :", "Nickname / username :",
                                   "Handphone : (untuk verifikasi transfer antar pemain)",
                                   "Email / Yahoo Messenger : (harap diisi bila ada)",
                                   "Password :", "Ulangi Password :"}));
    QStringList banks;
    for (int i = 0; i < w->cbBank->count(); ++i)
        banks << w->cbBank->itemText(i);
    EXPECT_EQ(banks, (QStringList{"BCA", "BNI", "MANDIRI"}));
    EXPECT_EQ(w->cbBank->currentText(), "BCA");
    // The sponsor is the operator's own code, out of sight.
    EXPECT_FALSE(w->txtSponsor->isVisible());
    EXPECT_EQ(w->txtSponsor->text(), test::AccountRig::kSponsor);
    EXPECT_EQ(w->txtPass1->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w->txtPass2->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w->txtNamaRek->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(w->lblWait->text(), "Sedang proses");
    EXPECT_FALSE(w->lblWait->isVisible());
    EXPECT_EQ(w->cmdOk->text(), "OK");
    EXPECT_EQ(w->Command1->text(), "Batal");
    EXPECT_TRUE(w->cmdOk->isEnabled());
    EXPECT_TRUE(w->Frame1->isEnabled());
}

// Each box takes as many characters as its limit and no more, typed one by one.
TEST_F(RegistrationWindow, EachBoxStopsTypingAtItsLimit) {
    QPointer<forms::frmDaftar> w = openFromLogin();
    ASSERT_TRUE(w);
    struct Limit {
        forms::GuardedLineEdit* box;
        int limit;
        QChar key; // a key the box's filter lets through
    };
    const Limit limits[] = {
        {w->txtSponsor, 20, 'A'}, {w->txtNamaRek, 30, 'A'}, {w->txtNoRek, 20, '1'},
        {w->txtNick, 20, 'A'},    {w->txtHP, 15, '1'},      {w->txtEmail, 64, 'x'},
        {w->txtPass1, 10, 'a'},   {w->txtPass2, 10, 'a'},
    };
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.limit);
        put(l.box, QString(l.limit - 2, l.key));
        type(l.box, QString(l.key)); // below the limit: taken
        EXPECT_EQ(l.box->text().size(), l.limit - 1);
        type(l.box, QString(l.key)); // reaching it: taken
        EXPECT_EQ(l.box->text().size(), l.limit);
        type(l.box, QString(l.key)); // past it: refused
        EXPECT_EQ(l.box->text(), QString(l.limit, l.key));
    }
}

TEST_F(RegistrationWindow, EachBoxFiltersWhatIsTyped) {
    QPointer<forms::frmDaftar> w = openFromLogin();
    ASSERT_TRUE(w);
    struct Filter {
        forms::GuardedLineEdit* box;
        const char* typed;
        const char* shown;
    };
    const Filter filters[] = {
        {w->txtNick, "budi 7;_-/\xe9", "BUDI 7"}, {w->txtNoRek, "12 a-3/4.", "1234"},
        {w->txtHP, "08 12-a3+", "08 123"},        {w->txtNamaRek, "budi/ s.1_;", "BUDI/ S"},
        {w->txtPass1, "Ab1 ;_'\xe9", "Ab1 "},     {w->txtPass2, "Zz9 .\"", "Zz9 "},
        {w->txtSponsor, "a.b,c;1/_", "A.B,C1"},   {w->txtEmail, "a;b'@c \"", "a;b'@c \""},
    };
    for (const Filter& f : filters) {
        SCOPED_TRACE(f.typed);
        put(f.box, "");
        type(f.box, QString::fromLatin1(f.typed));
        EXPECT_EQ(f.box->text(), QString::fromLatin1(f.shown));
    }
}

// The checks run in their order: each case breaks one rule, or several where the first must
// win. Nothing is sent and the window stays as it was.
TEST_F(RegistrationWindow, ChecksRefuseInOrderWithTheirFocus) {
    QPointer<forms::frmDaftar> w = openFromLogin();
    ASSERT_TRUE(w);
    auto with = [](auto edit) {
        Entries e = kValid;
        edit(e);
        return e;
    };
    struct Check {
        Entries entries;
        const char* message;
        QWidget* focus; // nullptr: the focus stays where it was
    };
    const Check checks[] = {
        // The hidden sponsor box cannot take the focus.
        {with([](Entries& e) { e.sponsor = ""; }), "Kode Sponsor harus diisi", nullptr},
        {with([](Entries& e) {
             e.sponsor = "";
             e.holder = "";
         }),
         "Kode Sponsor harus diisi", nullptr},
        {with([](Entries& e) { e.holder = ""; }), "Nama rekening harus diisi", w->txtNamaRek},
        {with([](Entries& e) { e.holder = "   "; }), "Nama rekening harus diisi", w->txtNamaRek},
        {with([](Entries& e) {
             e.holder = "";
             e.phone = "1";
         }),
         "Nama rekening harus diisi", w->txtNamaRek},
        {with([](Entries& e) { e.number = ""; }), "Nomor rekening harus diisi", w->txtNoRek},
        {with([](Entries& e) { e.nick = ""; }), "Nickname harus diisi", w->txtNick},
        {with([](Entries& e) { e.nick = "  "; }), "Nickname harus diisi", w->txtNick},
        {with([](Entries& e) { e.phone = ""; }), "Nomor handphone harus diisi", w->txtHP},
        {with([](Entries& e) { e.pass1 = ""; }), "Password harus diisi", w->txtPass1},
        {with([](Entries& e) { e.pass2 = ""; }), "Ulangan password harus diisi", w->txtPass2},
        {with([](Entries& e) {
             e.pass2 = "";
             e.phone = "1";
         }),
         "Ulangan password harus diisi", w->txtPass2},
        // Ten characters beginning with "0" is the least a phone number may be.
        {with([](Entries& e) { e.phone = "081234567"; }), "Nomor handphone salah", w->txtHP},
        {with([](Entries& e) { e.phone = "8123456789"; }), "Nomor handphone salah", w->txtHP},
        {with([](Entries& e) { e.phone = "812345678901"; }), "Nomor handphone salah", w->txtHP},
        {with([](Entries& e) {
             e.phone = "0812";
             e.pass1 = "abc";
         }),
         "Nomor handphone salah", w->txtHP},
        // Six characters is the shortest password.
        {with([](Entries& e) {
             e.pass1 = "abcd1";
             e.pass2 = "abcd1";
         }),
         "Panjang password minimal 6 karakter", w->txtPass1},
        {with([](Entries& e) {
             e.pass1 = "abc1";
             e.pass2 = "abc2";
         }),
         "Panjang password minimal 6 karakter", w->txtPass1},
        {with([](Entries& e) { e.pass2 = "abcde2"; }), "Ulangan password tidak sama", w->txtPass2},
        {with([](Entries& e) {
             e.pass1 = "ABCDE1";
             e.pass2 = "abcde2";
         }),
         "Ulangan password tidak sama", w->txtPass2},
        {with([](Entries& e) {
             e.pass1 = "abcdef";
             e.pass2 = "abcdef";
         }),
         "Password harus kombinasi huruf dan angka", w->txtPass1},
        {with([](Entries& e) {
             e.pass1 = "123456";
             e.pass2 = "123456";
         }),
         "Password harus kombinasi huruf dan angka", w->txtPass1},
        // Capitals are lower-cased before the two are compared.
        {with([](Entries& e) {
             e.pass1 = "ABCDEF";
             e.pass2 = "abcdef";
         }),
         "Password harus kombinasi huruf dan angka", w->txtPass1},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.message);
        fill(w, c.entries);
        w->txtEmail->setFocus();
        const size_t before = dialogs.shown.size();
        w->cmdOk->click();
        EXPECT_EQ(boxesSince(before), std::vector<ShownBox>{(ShownBox{c.message, 16, "Error"})});
        EXPECT_EQ(w->focusWidget(), c.focus ? c.focus : w->txtEmail);
        EXPECT_TRUE(w->cmdOk->isEnabled());
        EXPECT_FALSE(w->lblWait->isVisible());
        EXPECT_FALSE(conn().RegisterMode);
    }
    test::settle(250);
    EXPECT_EQ(peer.connectionsAccepted(), 0);
    EXPECT_EQ(conn().state(), net::SocketState::Closed);
}

// From the login window: the entries as the boxes show them after OK, the request the
// watchdog sends once on its own connection, and the answer that closes the window.
TEST_F(RegistrationWindow, FromTheLoginWindowTheWatchdogSendsTheRequestOnce) {
    QPointer<forms::frmDaftar> w = openFromLogin();
    ASSERT_TRUE(w);
    fill(w, {test::AccountRig::kSponsor, "  BUDI S  ", "1234567", "  BUDI  ", "0812345678", "",
             "ABCDE1", "abcde1"});
    w->cbBank->setCurrentIndex(1);
    w->statusbar->setText("lama");
    w->cmdOk->click();

    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(w->txtNick->text(), "BUDI");
    EXPECT_EQ(w->txtNamaRek->text(), "BUDI S");
    EXPECT_EQ(w->txtPass1->text(), "abcde1");
    EXPECT_EQ(w->txtPass2->text(), "abcde1");
    EXPECT_TRUE(w->lblWait->isVisible());
    EXPECT_FALSE(w->cmdOk->isEnabled());
    EXPECT_FALSE(w->Frame1->isEnabled());
    EXPECT_TRUE(w->Command1->isEnabled());
    EXPECT_EQ(w->statusbar->text(), "");
    EXPECT_TRUE(conn().RegisterMode);

    // Still connecting: the wait is told in this window, not the login window.
    const net::SocketState s = conn().state();
    ASSERT_TRUE(s == net::SocketState::Connecting || s == net::SocketState::ResolvingHost);
    const QString loginStatus = loginWindow->statusbar1->text();
    conn().onConnectWatchdogTick();
    EXPECT_EQ(w->statusbar->text(), " Harap tunggu...");
    EXPECT_EQ(loginWindow->statusbar1->text(), loginStatus);

    ASSERT_TRUE(peer.waitForMessages(1));
    test::settle(350); // several more ticks of the watchdog
    ASSERT_EQ(peer.received().size(), 1u);
    EXPECT_EQ(fieldsOf(peer.received()[0]),
              (std::vector<std::string>{"rb:BUDI", "0812345678", "1234567", "BUDI S", "abcde1",
                                        test::AccountRig::kSponsor, "", "BNI"}));
    EXPECT_EQ(peer.connectionsAccepted(), 1);

    // Accepted: the box while the window is still up, then the window goes and the login
    // window comes back, its connection closed.
    bool openDuringBox = false;
    dialogs.whileShown = [&](const ShownBox&) {
        openDuringBox = registration->window() != nullptr;
    };
    peer.send("rb:9;Registrasi berhasil, silakan login");
    ASSERT_TRUE(test::waitUntil([&] { return w.isNull(); }));
    EXPECT_EQ(dialogs.shown,
              std::vector<ShownBox>{(ShownBox{"Registrasi berhasil, silakan login", 64, ""})});
    EXPECT_TRUE(openDuringBox);
    EXPECT_TRUE(peer.waitForDisconnect());
    EXPECT_EQ(conn().state(), net::SocketState::Closed);
    EXPECT_TRUE(loginWindow->isEnabled());
    EXPECT_EQ(loginEnabled, std::vector<bool>{true});
    EXPECT_EQ(loginWindow->focusWidget(), loginWindow->txtUserName);
    EXPECT_TRUE(tableEnabled.empty());

    // The login that follows is a login, not the registration again.
    logIn();
    EXPECT_FALSE(conn().RegisterMode);
    ASSERT_TRUE(peer.waitForMessages(2));
    test::settle(250);
    ASSERT_EQ(peer.received().size(), 2u);
    EXPECT_EQ(peer.received()[1].rfind("i:budi;rahasia1;", 0), 0u) << peer.received()[1];
    EXPECT_EQ(peer.connectionsAccepted(), 2);
}

// The keyboard alone: Tab and Enter walk the boxes in the order they stand, Enter in the
// repeat box reaches OK and the next Enter sends.
TEST_F(RegistrationWindow, FilledAndSentFromTheKeyboardAlone) {
    forms::EnterOnButtons::install();
    QPointer<forms::frmDaftar> w = openFromLogin();
    ASSERT_TRUE(w);
    EXPECT_EQ(test::tabWalk(w->txtNamaRek, 9),
              (std::vector<QWidget*>{w->txtNamaRek, w->txtNoRek, w->txtNick, w->txtHP, w->txtEmail,
                                     w->txtPass1, w->txtPass2, w->cmdOk, w->Command1}));

    w->txtNamaRek->setFocus();
    const char* const typed[] = {"budi s", "1234567", "budi", "0812345678", "", "abcde1", "abcde1"};
    for (const char* text : typed) {
        QWidget* box = w->focusWidget();
        for (const char c : std::string_view(text)) { // each key after the last one's decoys
            QTest::keyClick(box, c);
            test::settle(5);
        }
        QTest::keyClick(box, Qt::Key_Return);
    }
    ASSERT_EQ(w->focusWidget(), w->cmdOk);
    EXPECT_TRUE(peer.received().empty());
    QTest::keyClick(w->cmdOk, Qt::Key_Return);
    ASSERT_TRUE(peer.waitForMessages(1));
    EXPECT_EQ(fieldsOf(peer.received()[0]),
              (std::vector<std::string>{"rb:BUDI", "0812345678", "1234567", "BUDI S", "abcde1",
                                        test::AccountRig::kSponsor, "", "BCA"}));
    EXPECT_FALSE(w->cmdOk->isEnabled());

    // A disabled OK takes no Enter; Batal does.
    QTest::keyClick(w->cmdOk, Qt::Key_Return);
    test::settle(100);
    EXPECT_EQ(peer.received().size(), 1u);
    QTest::keyClick(w->Command1, Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([&] { return w.isNull(); }));
}

// A refusal gives the window back for another try, with the focus where the code says.
TEST_F(RegistrationWindow, RefusalsGiveTheWindowBack) {
    QPointer<forms::frmDaftar> w = openFromLogin();
    ASSERT_TRUE(w);
    fill(w, kValid);
    struct Refusal {
        const char* reply;
        const char* text;
        QWidget* focus; // nullptr: unchanged
    };
    const Refusal refusals[] = {
        {"rb:1;Nickname sudah dipakai", "Nickname sudah dipakai", w->txtNick},
        {"rb:2;Nomor rekening sudah terdaftar", "Nomor rekening sudah terdaftar", w->txtNoRek},
        {"rb:3;Data tidak lengkap", "Data tidak lengkap", nullptr},
        {"rb:;Ditolak", "Ditolak", nullptr},
        {"rb:91;Ditolak", "Ditolak", nullptr},
    };
    size_t sent = 0;
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.reply);
        ASSERT_NO_FATAL_FAILURE(submitOverNewConnection(w, sent));
        ++sent;
        EXPECT_EQ(peer.received().back().rfind("rb:BUDI;", 0), 0u);
        w->Command1->setFocus();
        const size_t before = dialogs.shown.size();
        peer.send(r.reply);
        ASSERT_TRUE(test::waitUntil([&] { return w->cmdOk->isEnabled(); }));
        EXPECT_EQ(boxesSince(before), std::vector<ShownBox>{(ShownBox{r.text, 16, "Error"})});
        EXPECT_EQ(w->focusWidget(), r.focus ? r.focus : w->Command1);
        EXPECT_TRUE(w->Frame1->isEnabled());
        EXPECT_FALSE(w->lblWait->isVisible());
        // From the login window the connection is not kept.
        EXPECT_TRUE(peer.waitForDisconnect());
        EXPECT_FALSE(loginWindow->isEnabled());
    }
    EXPECT_EQ(peer.received().size(), sent);
    EXPECT_EQ(peer.connectionsAccepted(), static_cast<int>(sent));
}

TEST_F(RegistrationOffline, UnreachableServerGivesTheWindowBack) {
    QPointer<forms::frmDaftar> w = openFromLogin();
    ASSERT_TRUE(w);
    fill(w, kValid);
    w->cmdOk->click();
    conn().onConnectWatchdogTick(); // while the attempt is under way
    EXPECT_EQ(w->statusbar->text(), " Harap tunggu...");
    ASSERT_TRUE(test::waitUntil([&] { return !dialogs.shown.empty(); }));
    test::settle(350); // the watchdog goes on ticking: one box, not one per tick
    EXPECT_EQ(dialogs.shown, std::vector<ShownBox>{(ShownBox{kCannotConnect, 16, "Error"})});
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->statusbar->text(), kCannotConnect);
    EXPECT_FALSE(w->lblWait->isVisible());
    EXPECT_TRUE(w->Frame1->isEnabled());
    EXPECT_TRUE(w->cmdOk->isEnabled());
    EXPECT_EQ(w->focusWidget(), w->cmdOk);
    EXPECT_EQ(conn().state(), net::SocketState::Closed);
    EXPECT_FALSE(loginWindow->isEnabled()); // the registration window is still over it
    EXPECT_EQ(appExit.calls, 0);
}

// A reset window closed by its close box leaves its mode behind; the registration that follows
// still gets its own failure handling, not the reset's.
TEST_F(RegistrationOffline, AfterAClosedResetWindowTheFailureStillGivesTheWindowBack) {
    reset->open();
    ASSERT_TRUE(reset->window());
    dynamic_cast<QWidget*>(reset->window())->close();
    ASSERT_TRUE(conn().ResetMode);
    QPointer<forms::frmDaftar> w = openFromLogin();
    ASSERT_TRUE(w);
    fill(w, kValid);
    w->cmdOk->click();
    EXPECT_FALSE(conn().ResetMode);
    EXPECT_TRUE(conn().RegisterMode);
    ASSERT_TRUE(test::waitUntil([&] { return !dialogs.shown.empty(); }));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->lblWait->isVisible());
    EXPECT_TRUE(w->cmdOk->isEnabled());
    EXPECT_EQ(w->statusbar->text(), kCannotConnect);
}

// "Register Teman": a logged-in player registers a friend over the connection already open;
// the answer leaves that connection alone.
TEST_F(RegistrationWindow, RegisterTemanUsesTheOpenConnection) {
    logIn();
    ASSERT_TRUE(peer.waitForMessages(1));
    ASSERT_EQ(conn().state(), net::SocketState::Connected);
    tableVisible = true;
    loginWindow->hide();

    registration->openForFriend("op budi");
    QPointer<forms::frmDaftar> w = registrationWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Register Teman");
    EXPECT_EQ(w->txtSponsor->text(), "OP BUDI");
    EXPECT_FALSE(w->txtSponsor->isEnabled());
    EXPECT_EQ(tableEnabled, std::vector<bool>{false});

    fill(w, {"OP BUDI", "DEWI", "99887766", "DEWI", "08998877665", "dewi@contoh.id", "dewi99",
             "dewi99"});
    conn().stopWatchdog(); // the request does not wait for the watchdog
    w->cmdOk->click();
    EXPECT_FALSE(conn().RegisterMode);
    EXPECT_FALSE(w->cmdOk->isEnabled());
    ASSERT_TRUE(peer.waitForMessages(2));
    EXPECT_EQ(fieldsOf(peer.received()[1]),
              (std::vector<std::string>{"rb:DEWI", "08998877665", "99887766", "DEWI", "dewi99",
                                        "OP BUDI", "dewi@contoh.id", "BCA"}));

    // A refusal keeps the window and the connection.
    peer.send("rb:1;Nickname sudah dipakai");
    ASSERT_TRUE(test::waitUntil([&] { return w->cmdOk->isEnabled(); }));
    EXPECT_EQ(w->focusWidget(), w->txtNick);
    put(w->txtNick, "DEWI2");
    w->cmdOk->click();
    ASSERT_TRUE(peer.waitForMessages(3));
    EXPECT_EQ(peer.received()[2].rfind("rb:DEWI2;", 0), 0u);

    peer.send("rb:9;Teman Anda sudah terdaftar");
    ASSERT_TRUE(test::waitUntil([&] { return w.isNull(); }));
    EXPECT_EQ(dialogs.shown.back(), (ShownBox{"Teman Anda sudah terdaftar", 64, ""}));
    EXPECT_EQ(tableEnabled, (std::vector<bool>{false, true}));
    EXPECT_TRUE(loginEnabled.empty());

    // The connection is the same one and still carries messages both ways.
    test::settle(100);
    EXPECT_TRUE(peer.connected());
    EXPECT_EQ(conn().state(), net::SocketState::Connected);
    EXPECT_EQ(peer.connectionsAccepted(), 1);
    EXPECT_TRUE(conn().SendToServer("y:"));
    ASSERT_TRUE(peer.waitForMessages(4));
    EXPECT_EQ(peer.received()[3], "y:");
    peer.send("u:Pesan sesudahnya");
    ASSERT_TRUE(test::waitUntil([&] { return dialogs.shown.back().text == "Pesan sesudahnya"; }));
    EXPECT_EQ(appExit.calls, 0);
}

// Batal and the close box close the window and give the owner back; each opening is a new
// window with empty boxes.
TEST_F(RegistrationWindow, ClosingAndOpeningAgain) {
    struct Way {
        const char* name;
        void (*close)(forms::frmDaftar*);
    };
    const Way ways[] = {
        {"Batal", [](forms::frmDaftar* w) { w->Command1->click(); }},
        {"close box", [](forms::frmDaftar* w) { w->close(); }},
    };
    for (const bool friendWindow : {false, true}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + (friendWindow ? " (friend)" : " (login)"));
            tableVisible = friendWindow;
            tableEnabled.clear();
            loginEnabled.clear();
            if (friendWindow)
                registration->openForFriend("op");
            else
                QTest::mouseClick(loginWindow->pbDaftar, Qt::LeftButton);
            QPointer<forms::frmDaftar> w = registrationWindow();
            ASSERT_TRUE(w);
            EXPECT_TRUE(w->txtNamaRek->text().isEmpty());
            EXPECT_TRUE(w->txtNick->text().isEmpty());
            EXPECT_TRUE(w->txtPass1->text().isEmpty());
            EXPECT_EQ(w->txtSponsor->text(), friendWindow ? "OP" : test::AccountRig::kSponsor);
            EXPECT_EQ(w->txtSponsor->isEnabled(), !friendWindow);
            EXPECT_EQ(w->windowTitle(), friendWindow ? "Register Teman" : "Register");
            put(w->txtNick, "LAMA");
            way.close(w);
            EXPECT_EQ(registration->window(), nullptr);
            test::settle(20);
            EXPECT_TRUE(w.isNull());
            if (friendWindow) {
                EXPECT_EQ(tableEnabled, (std::vector<bool>{false, true}));
                EXPECT_TRUE(loginEnabled.empty());
            } else {
                EXPECT_EQ(loginEnabled, (std::vector<bool>{true}));
                EXPECT_TRUE(loginWindow->isEnabled());
                EXPECT_EQ(loginWindow->focusWidget(), loginWindow->txtUserName);
                EXPECT_TRUE(tableEnabled.empty());
            }
        }
    }
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(peer.connectionsAccepted(), 0);
}

// A screen reader has a name for every control the keyboard reaches.
TEST_F(RegistrationWindow, EveryControlHasAName) {
    QPointer<forms::frmDaftar> w = openFromLogin();
    ASSERT_TRUE(w);
    EXPECT_EQ(test::unnamedControls(w), std::vector<std::string>{});
}
