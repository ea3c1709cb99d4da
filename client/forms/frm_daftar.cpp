/*
 * Lays out the registration dialog as a column of boxes above a foot with the buttons, wait label
 * and status bar, and passes clicks and closing to the Registration controller. The controller
 * reads, fills and focuses boxes by RegisterBox value, which edit() turns into a widget. A window
 * reports closed() when it is dismissed and forget() when it is destroyed, so the controller hears
 * of both.
 */
#include "client/forms/frm_daftar.h"

#include "client/forms/form_helpers.h"
#include "protocol/account_rules.h"

#include <QVBoxLayout>

namespace mv::forms {

frmDaftar::frmDaftar(account::Registration& logic, platform::KeyInjector& injector, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint),
      m_logic(logic) {
    setObjectName(QStringLiteral("frmDaftar"));
    setWindowTitle(QStringLiteral("Register"));
    // Closing destroys the object, so a pointer kept elsewhere dangles unless it is dropped on
    // closed() or forget().
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(uiFont(12));

    Frame1 = new QGroupBox(QStringLiteral("Data Pemain Baru"), this);
    auto* form = new QVBoxLayout(Frame1);
    form->setSpacing(2);
    auto label = [&](const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), Frame1);
        form->addSpacing(4);
        form->addWidget(l);
    };
    // A null text adds the box without a caption. Qt's default Tab order follows creation, so the
    // order of these calls sets both the layout and the Tab order.
    auto box = [&](const char* text, const account::BoxRule& rule, int limit) {
        if (text)
            label(text);
        auto* b = new GuardedLineEdit(rule, injector, Frame1);
        b->setTypedLimit(limit);
        form->addWidget(b);
        return b;
    };
    label("Nama BANK");
    cbBank = new QComboBox(Frame1);
    cbBank->addItems({QStringLiteral("BCA"), QStringLiteral("BNI"), QStringLiteral("MANDIRI")});
    cbBank->setCurrentIndex(0);
    form->addWidget(cbBank);
    txtSponsor = box(nullptr, account::boxes::Sponsor, protocol::kSponsorMost);
    // Hidden, the box takes no room in the layout, yet text() and setText() still reach it.
    txtSponsor->setVisible(false);
    txtNamaRek = box("Nama sesuai dengan rekening BANK :", account::boxes::AccountHolder,
                     protocol::kHolderMost);
    txtNoRek =
        box("Nomor rekening BANK :", account::boxes::AccountNumber, protocol::kBankAccountMost);
    txtNick = box("Nickname / username :", account::boxes::Nickname, protocol::kNicknameMost);
    txtHP = box("Handphone : (untuk verifikasi transfer antar pemain)", account::boxes::Phone,
                protocol::kPhoneMost);
    txtEmail = box("Email / Yahoo Messenger : (harap diisi bila ada)", account::boxes::Email,
                   protocol::kEmailMost);
    txtPass1 = box("Password :", account::boxes::RegisterPassword, protocol::kPasswordMost);
    txtPass2 = box("Ulangi Password :", account::boxes::RegisterPassword, protocol::kPasswordMost);
    maskPassword(txtPass1);
    maskPassword(txtPass2);

    m_foot = layOutRequestWindow(this, Frame1);
    cmdOk = m_foot.ok;
    Command1 = m_foot.cancel;
    lblWait = m_foot.wait;
    statusbar = m_foot.status;
    // Wide enough for the longest status line, the failed connection's.
    Frame1->setMinimumWidth(410);
    // The size hint is right only once the boxes, the foot and the minimum width are in place.
    setFixedSize(sizeHint());

    // The target is captured by value because the connection outlives this constructor's locals.
    auto next = [this](GuardedLineEdit* from, QWidget* to) {
        connect(from, &GuardedLineEdit::enterPressed, this, [to] { to->setFocus(); });
    };
    next(txtSponsor, txtNamaRek);
    next(txtNamaRek, txtNoRek);
    next(txtNoRek, txtNick);
    next(txtNick, txtHP);
    next(txtHP, txtEmail);
    next(txtEmail, txtPass1);
    next(txtPass1, txtPass2);
    // Enter in the last box only moves to the button; ok() needs a further press there.
    next(txtPass2, cmdOk);
    connect(cmdOk, &QPushButton::clicked, this, [this] { m_logic.ok(); });
    connect(Command1, &QPushButton::clicked, this, [this] { m_logic.batal(); });
    connect(this, &QDialog::finished, this, [this] { m_logic.closed(this); });
}

// Also covers a window deleted by its owner without being closed first.
frmDaftar::~frmDaftar() {
    m_logic.forget(this);
}

// Gives null for Ok, which is no text box. The callers rely on that: text() returns an empty
// string, setText() does nothing and focusBox() goes to the button.
GuardedLineEdit* frmDaftar::edit(account::RegisterBox box) const {
    using B = account::RegisterBox;
    switch (box) {
    case B::Sponsor: return txtSponsor;
    case B::Holder: return txtNamaRek;
    case B::AccountNumber: return txtNoRek;
    case B::Nickname: return txtNick;
    case B::Phone: return txtHP;
    case B::Email: return txtEmail;
    case B::Pass1: return txtPass1;
    case B::Pass2: return txtPass2;
    case B::Ok: break;
    }
    return nullptr;
}

void frmDaftar::fixSponsor(const QString& code) {
    txtSponsor->setText(code);
    txtSponsor->setEnabled(false);
}

// isVisible() is also false while the dialog itself is hidden, so the answer can change once it is
// shown.
bool frmDaftar::sponsorCanFocus() const {
    return txtSponsor->isVisible() && txtSponsor->isEnabled();
}

QString frmDaftar::text(account::RegisterBox box) const {
    const GuardedLineEdit* e = edit(box);
    return e ? e->text() : QString();
}

void frmDaftar::setText(account::RegisterBox box, const QString& text) {
    GuardedLineEdit* e = edit(box);
    // Writing equal text again would still move the cursor to the end and clear the undo history.
    if (e && e->text() != text)
        e->setText(text);
}

void frmDaftar::focusBox(account::RegisterBox box) {
    if (GuardedLineEdit* e = edit(box))
        e->setFocus();
    else
        cmdOk->setFocus();
}

void frmDaftar::setBusy(bool busy) {
    m_foot.setBusy(Frame1, busy);
}

void frmDaftar::showWindow() {
    showCentredOnScreen(this, txtNamaRek);
}

} // namespace mv::forms
