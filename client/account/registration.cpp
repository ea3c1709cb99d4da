#include "client/account/registration.h"

#include "client/account/input_filter.h"
#include "client/text/ansi.h"
#include "protocol/account_rules.h"
#include "protocol/requests.h"
#include "protocol/texts.h"

namespace mv::account {

namespace {
std::string ansi(const QString& s) {
    return text::toAnsi(s).toStdString();
}
} // namespace

RegistrationCheck checkRegistration(const RegistrationEntries& e) {
    using B = RegisterBox;
    auto fail = [](const char* message, B focus) {
        return RegistrationCheck{QString::fromLatin1(message), focus};
    };
    if (e.sponsor.isEmpty())
        return fail("Kode Sponsor harus diisi", B::Sponsor);
    if (e.holder.isEmpty())
        return fail("Nama rekening harus diisi", B::Holder);
    if (e.accountNumber.isEmpty())
        return fail("Nomor rekening harus diisi", B::AccountNumber);
    if (e.nickname.isEmpty())
        return fail("Nickname harus diisi", B::Nickname);
    if (e.phone.isEmpty())
        return fail("Nomor handphone harus diisi", B::Phone);
    if (e.password.isEmpty())
        return fail("Password harus diisi", B::Pass1);
    if (e.repeat.isEmpty())
        return fail("Ulangan password harus diisi", B::Pass2);
    if (!e.phone.startsWith(QLatin1Char('0')) || e.phone.size() < protocol::kPhoneDigitsLeast)
        return fail(protocol::texts::kWrongPhone, B::Phone);
    if (e.password.size() < protocol::kPasswordLeast)
        return fail("Panjang password minimal 6 karakter", B::Pass1);
    if (e.repeat != e.password)
        return fail("Ulangan password tidak sama", B::Pass2);
    if (!mixesDigitsAndOthers(e.password))
        return fail("Password harus kombinasi huruf dan angka", B::Pass1);
    return {};
}

Registration::Registration(net::Connection& connection, shell::Dialogs& dialogs,
                           RequestOwner& owner, QString defaultSponsor)
    : m_conn(connection), m_dialogs(dialogs), m_owner(owner),
      m_defaultSponsor(std::move(defaultSponsor)) {}

void Registration::openFromLogin() {
    open(false);
}

void Registration::openForFriend(const QString& operatorName) {
    if (m_view || !m_makeView)
        return;
    if (m_table)
        m_table->setTableWindowEnabled(false);
    open(true);
    if (m_view) {
        m_view->setCaption(QStringLiteral("Register Teman"));
        m_view->fixSponsor(operatorName.toUpper());
        m_view->showWindow();
    }
}

void Registration::open(bool forFriend) {
    if (m_view || !m_makeView)
        return;
    m_view = m_makeView(forFriend);
    if (!forFriend) {
        m_view->setText(RegisterBox::Sponsor, m_defaultSponsor);
        m_view->showWindow();
    }
}

void Registration::ok() {
    RegistrationView* view = m_view;
    if (!view)
        return;
    using B = RegisterBox;
    view->setText(B::Nickname, trimBlanks(view->text(B::Nickname)));
    view->setText(B::Holder, trimBlanks(view->text(B::Holder)));
    view->setText(B::Pass1, view->text(B::Pass1).toLower());
    view->setText(B::Pass2, view->text(B::Pass2).toLower());
    RegistrationEntries e{view->text(B::Sponsor),       view->text(B::Holder),
                          view->text(B::AccountNumber), view->text(B::Nickname),
                          view->text(B::Phone),         view->text(B::Pass1),
                          view->text(B::Pass2)};
    const RegistrationCheck check = checkRegistration(e);
    if (!check.message.isEmpty()) {
        m_dialogs.MsgBoxKu(check.message, shell::box::Critical, QStringLiteral("Error"));
        if (m_view == view && (check.focus != B::Sponsor || view->sponsorCanFocus()))
            view->focusBox(check.focus);
        return;
    }
    view->setBusy(true);
    view->setStatus(QString());
    m_conn.PendingRequest =
        protocol::encode(protocol::RegisterRequest{.nickname = ansi(e.nickname),
                                                   .phone = ansi(e.phone),
                                                   .account = ansi(e.accountNumber),
                                                   .holder = ansi(e.holder),
                                                   .password = ansi(e.password),
                                                   .sponsor = ansi(e.sponsor),
                                                   .email = ansi(view->text(B::Email)),
                                                   .bank = ansi(view->bank())});
    if (m_conn.state() == net::SocketState::Connected) {
        m_conn.SendToServer(m_conn.PendingRequest);
        return;
    }
    // A reset window closed by its close box leaves its mode set; this request is the one
    // that waits for the connection now.
    m_conn.ResetMode = false;
    m_conn.RegisterMode = true;
    m_conn.Connect(); // the watchdog sends the request once connected
}

void Registration::batal() {
    if (m_view)
        m_view->closeWindow();
}

void Registration::closed(RegistrationView* view) {
    if (!view || view != m_view)
        return;
    m_view = nullptr;
    giveBack(m_owner, m_table);
}

void Registration::forget(RegistrationView* view) {
    if (view == m_view)
        m_view = nullptr;
}

void Registration::reply(std::string_view code, std::string_view text) {
    if (!m_owner.tableWindowVisible())
        m_conn.closeSocket(); // a stranger's registration needs the connection no longer
    RegistrationView* view = m_view;
    if (!view)
        return;
    const QString message = text::fromAnsi(text);
    if (code == "9") {
        m_dialogs.MsgBoxKu(message, shell::box::Information, QString());
        if (m_view == view)
            view->closeWindow();
        return;
    }
    view->setBusy(false);
    m_dialogs.MsgBoxKu(message, shell::box::Critical, QStringLiteral("Error"));
    if (m_view != view)
        return;
    if (code == "1")
        view->focusBox(RegisterBox::Nickname);
    else if (code == "2")
        view->focusBox(RegisterBox::AccountNumber);
}

void Registration::connecting() {
    if (m_view)
        m_view->setStatus(QStringLiteral(" Harap tunggu..."));
}

// The window and its entries stay, unlike in the password reset, which closes on a failed
// connection. With busy lifted and the focus on the Ok button, another attempt needs just that
// button.
void Registration::connectFailed(const QString& text) {
    if (!m_view)
        return;
    m_view->setBusy(false);
    m_view->setStatus(text);
    m_view->focusBox(RegisterBox::Ok);
}

} // namespace mv::account
