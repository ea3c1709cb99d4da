/*
 * Builds a dialog with two guarded boxes, a read-only notice and a foot of buttons, and leaves the
 * decisions to the PasswordReset logic. Clicks go out through m_logic, and the logic works back on
 * the window through the ResetView methods. The window reports its end twice, with closed() when
 * it finishes and forget() when it is destroyed, so the logic has to outlive it.
 */
#include "client/forms/frm_lupa_pass.h"

#include "client/forms/form_helpers.h"

#include <QTextDocument>
#include <QVBoxLayout>

namespace mv::forms {

frmLupaPass::frmLupaPass(account::PasswordReset& logic, platform::KeyInjector& injector,
                         QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint),
      m_logic(logic) {
    setObjectName(QStringLiteral("frmLupaPass"));
    setWindowTitle(QStringLiteral("Lupa Password"));
    // Closing frees the window, so it must be made with new, and no pointer to it may be used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(uiFont(12));

    Frame1 = new QGroupBox(QStringLiteral("Data Anda"), this);
    auto* form = new QVBoxLayout(Frame1);
    form->setSpacing(2);
    auto box = [&](const char* label, const account::BoxRule& rule, int limit) {
        form->addWidget(new QLabel(QString::fromLatin1(label), Frame1));
        auto* b = new GuardedLineEdit(rule, injector, Frame1);
        b->setTypedLimit(limit);
        form->addWidget(b);
        form->addSpacing(4);
        return b;
    };
    txtNamaRek = box("Nama sesuai dengan rekening BCA :", account::boxes::AccountHolder, 20);
    txtNoRek = box("Nomor rekening BCA :", account::boxes::AccountNumber, 10);
    Text1 = new QPlainTextEdit(Frame1);
    Text1->setReadOnly(true);
    Text1->setFocusPolicy(Qt::NoFocus);
    Text1->setFrameShape(QFrame::NoFrame);
    // Beyond 200 lines Qt drops the oldest ones from the top, so the end of a long text is kept.
    Text1->setMaximumBlockCount(200); // the server's text, however long, stays readable
    Text1->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: "
                                        "rgb(0,0,255); }"));
    // The notice's four lines and the empty one after its last line break, with the margins.
    Text1->setFixedHeight(Text1->fontMetrics().lineSpacing() * 5 +
                          static_cast<int>(Text1->document()->documentMargin()) * 2 + 8);
    form->addWidget(Text1);

    m_foot = layOutRequestWindow(this, Frame1);
    cmdOk = m_foot.ok;
    Command1 = m_foot.cancel;
    lblWait = m_foot.wait;
    statusbar = m_foot.status;
    // This window's status line lies below what it shows: the watchdog's words stay unseen.
    statusbar->hide();
    Frame1->setMinimumWidth(320);
    // Comes after the status line is hidden and the minimum width is set, because both change the
    // size hint.
    setFixedSize(sizeHint());

    connect(txtNamaRek, &GuardedLineEdit::enterPressed, this, [this] { txtNoRek->setFocus(); });
    // Enter here moves to the button without pressing it; a disabled button could not take the
    // focus.
    connect(txtNoRek, &GuardedLineEdit::enterPressed, this, [this] {
        if (cmdOk->isEnabled())
            cmdOk->setFocus();
    });
    connect(cmdOk, &QPushButton::clicked, this, [this] { m_logic.ok(); });
    connect(Command1, &QPushButton::clicked, this, [this] { m_logic.batal(); });
    connect(this, &QDialog::finished, this, [this] { m_logic.closed(this); });
}

frmLupaPass::~frmLupaPass() {
    // A window deleted along with its owner never emits finished, so the logic is told here as
    // well.
    m_logic.forget(this);
}

void frmLupaPass::setBusy(bool busy) {
    m_foot.setBusy(Frame1, busy);
}

void frmLupaPass::setNotice(const QString& text) {
    // A line ends with CR LF; each CR alone would make a line of its own.
    QString shown = text;
    // The pairs go first: with single CRs replaced first, "A\r\nB" would become "A\n\nB" and show
    // an empty line.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Text1->setPlainText(shown);
}

void frmLupaPass::showWindow() {
    showCentredOnScreen(this, txtNamaRek);
}

} // namespace mv::forms
