/*
 * Draws the login window from a skin picture and places boxes, picture buttons and labels over it.
 * Clicks and Enter go to the LoginController, which answers through the LoginView overrides. Hover
 * and focus change the button pictures, and while cmdOkEnabled() is false they leave the login
 * button's picture as the controller set it. Without a caption the window handles its own
 * dragging, and both Batal and closing it call m_endProgram.
 */
#include "client/forms/frm_login.h"

#include "assets/built_in_picture.h"
#include "client/forms/form_helpers.h"

#include "client/render/geometry.h"
#include "mv_version.h"
#include "protocol/account_rules.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace mv::forms {

using render::twips;
using render::twipsRect;

namespace {
// images("login", 3) loads :/login/login_0.png to login_2.png. The position in the vector follows
// the number in the file name, so the order matters to showImage().
std::vector<QPixmap> images(const char* stem, int count) {
    std::vector<QPixmap> out;
    for (int i = 0; i < count; ++i)
        out.push_back(assets::builtInPicture(
            QStringLiteral(":/login/%1_%2.png").arg(QLatin1String(stem)).arg(i)));
    return out;
}
} // namespace

// endProgram must hold a callable: it is called without a test, and an empty std::function would
// throw.
frmLogin::frmLogin(account::LoginController& login, platform::KeyInjector& injector,
                   std::function<void()> endProgram, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Window), m_login(login),
      m_endProgram(std::move(endProgram)),
      m_skin(assets::builtInPicture(QStringLiteral(":/login/skin.png"))) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Mirelvanta"));
    setFixedSize(twips(5310), twips(2760));
    // Without tracking, moves arrive only while a button is held, and overBackground() could not
    // undo the hover effects.
    setMouseTracking(true);

    pbDaftar = new PictureButton(images("daftar", 2), this);
    pbDaftar->setGeometry(twipsRect(120, 120, 1080, 375));
    pbDaftar->setToolTip(QStringLiteral("Daftar"));
    pbDaftar->setAccessibleName(QStringLiteral("Daftar"));

    Label1 = new QLabel(QStringLiteral("Lupa Password ?"), this);
    Label1->setGeometry(twipsRect(1320, 180, 1695, 255));
    Label1->setFont(uiFont(12, true));
    Label1->setStyleSheet(QStringLiteral("color: rgb(255,255,0);"));
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setMouseTracking(true);
    // Reached with Tab too, after the other controls: the keyboard alone opens the reset.
    Label1->setFocusPolicy(Qt::TabFocus);
    // The label has no click signal, so eventFilter() handles its mouse, focus and keys.
    Label1->installEventFilter(this);

    QPalette boxPalette;
    boxPalette.setColor(QPalette::Base, QColor(253, 248, 232));
    boxPalette.setColor(QPalette::Text, QColor(30, 20, 10));

    txtUserName = new GuardedLineEdit(account::boxes::LoginUserName, injector, this);
    txtUserName->setGeometry(twipsRect(2670, 825, 2265, 255));
    txtUserName->setTypedLimit(20);
    // The skin draws the boxes' captions; a screen reader needs them as names.
    txtUserName->setAccessibleName(QStringLiteral("Username"));
    txtUserName->setFrame(false);
    txtUserName->setPalette(boxPalette);
    txtUserName->setFont(uiFont(12, false));

    txtPassword = new GuardedLineEdit(account::boxes::LoginPassword, injector, this);
    txtPassword->setGeometry(twipsRect(2670, 1185, 2145, 270));
    txtPassword->setTypedLimit(protocol::kPasswordMost);
    txtPassword->setAccessibleName(QStringLiteral("Password"));
    txtPassword->setFrame(false);
    txtPassword->setPalette(boxPalette);
    txtPassword->setFont(uiFont(12, false));
    maskPassword(txtPassword);

    // Hover and focus use pictures 0 and 1; the third can be shown only through setLoginImage().
    pbLogin = new PictureButton(images("login", 3), this);
    pbLogin->setGeometry(twipsRect(3000, 1560, 960, 375));
    pbLogin->setAccessibleName(QStringLiteral("Login"));
    pbBatal = new PictureButton(images("batal", 2), this);
    pbBatal->setGeometry(twipsRect(4005, 1560, 960, 375));
    pbBatal->setAccessibleName(QStringLiteral("Batal"));

    lblVers = new QLabel(QString::fromLatin1(kVersionText), this);
    lblVers->setGeometry(twipsRect(3960, 2415, 1185, 270));
    lblVers->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblVers->setFont(uiFont(11, true));
    lblVers->setStyleSheet(
        QStringLiteral("color: rgb(255,255,0); background: rgb(72,118,163); padding-right: 3px;"));

    // Below the skin, outside the window: it keeps the last status text.
    statusbar1 = new QLabel(this);
    statusbar1->setTextFormat(Qt::PlainText); // shows the server's words
    // Its top, 3120, lies below the window's height of 2760 in the same units, which keeps it out
    // of sight.
    statusbar1->setGeometry(twipsRect(0, 3120, 4620, 240));
    statusbar1->setFont(uiFont(11, true));
    statusbar1->setStyleSheet(QStringLiteral("color: white; background: rgb(77,0,0);"));

    // Each call places the second widget right after the first, so the chain has to be built from
    // front to back.
    setTabOrder(txtUserName, txtPassword);
    setTabOrder(txtPassword, pbLogin);
    setTabOrder(pbLogin, pbBatal);
    setTabOrder(pbBatal, pbDaftar);
    setTabOrder(pbDaftar, Label1);

    connect(txtUserName, &GuardedLineEdit::enterPressed, this, [this] { focusPassword(); });
    connect(txtPassword, &GuardedLineEdit::enterPressed, this, [this] { m_login.DoLogin(); });
    connect(pbLogin, &PictureButton::clicked, this, [this] { m_login.DoLogin(); });
    connect(pbDaftar, &PictureButton::clicked, this, [this] { m_login.cmdDaftar_Click(); });
    // Ends the program directly, without going through closeEvent().
    connect(pbBatal, &PictureButton::clicked, this, [this] { m_endProgram(); });

    pbLogin->onHover = [this] { overLogin(); };
    pbBatal->onHover = [this] { overBatal(); };
    pbDaftar->onHover = [this] { pbDaftar->showImage(1); };
    pbLogin->onFocusIn = [this] {
        if (m_login.cmdOkEnabled())
            pbLogin->showImage(1);
    };
    pbLogin->onFocusOut = [this] {
        if (m_login.cmdOkEnabled())
            pbLogin->showImage(0);
    };
    pbDaftar->onFocusIn = [this] {
        if (m_login.cmdOkEnabled())
            pbDaftar->showImage(1);
    };
    // There is no cmdOkEnabled() test on the way out, so the lit picture is also cleared when
    // login was switched off while this button had the focus.
    pbDaftar->onFocusOut = [this] { pbDaftar->showImage(0); };
    pbBatal->onFocusIn = [this] { pbBatal->showImage(1); };
    pbBatal->onFocusOut = [this] { pbBatal->showImage(0); };
}

void frmLogin::setBoxesEnabled(bool enabled) {
    txtUserName->setEnabled(enabled);
    txtPassword->setEnabled(enabled);
}

// Lighting one button clears the other here, because the pointer may pass straight between them
// without crossing the background.
void frmLogin::overLogin() {
    if (m_login.cmdOkEnabled())
        pbLogin->showImage(1);
    pbBatal->showImage(0);
}

void frmLogin::overBatal() {
    pbBatal->showImage(1);
    if (m_login.cmdOkEnabled())
        pbLogin->showImage(0);
}

// Runs on every mouse move over the bare window, so the font is set only if the underline is
// really on. While the boxes are disabled the button pictures stay as they are.
void frmLogin::overBackground() {
    QFont f = Label1->font();
    if (f.underline()) {
        f.setUnderline(false);
        Label1->setFont(f);
    }
    if (txtUserName->isEnabled()) {
        if (m_login.cmdOkEnabled())
            pbLogin->showImage(0);
        pbDaftar->showImage(0);
        pbBatal->showImage(0);
    }
}

bool frmLogin::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Label1) {
        const auto underline = [this](bool on) {
            QFont f = Label1->font();
            if (f.underline() != on) {
                f.setUnderline(on);
                Label1->setFont(f);
            }
        };
        switch (e->type()) {
        case QEvent::MouseMove:
        case QEvent::Enter:
            underline(true);
            return true; // the background under the label must not see it
        // The release is acted on and then still passed on, unlike the activating keys below,
        // which stop here.
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
                m_login.lupaPassword_Click();
            break;
        // With the focus it is underlined, as under the mouse; Enter or Space opens it.
        case QEvent::FocusIn: underline(true); break;
        case QEvent::FocusOut: underline(false); break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                e->accept();
                m_login.lupaPassword_Click();
                return true;
            }
            break;
        }
        default: break;
        }
    }
    // Whatever was not consumed above continues to the label as usual.
    return QWidget::eventFilter(watched, e);
}

void frmLogin::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The skin is stretched to the window's size, whatever the picture's own size.
    p.drawPixmap(rect(), m_skin);
}

// A press only arms the drag; the move starts with the first mouse move while the left button is
// still down, so a plain click moves nothing.
void frmLogin::mousePressEvent(QMouseEvent* e) {
    m_dragging = e->button() == Qt::LeftButton;
}

void frmLogin::mouseMoveEvent(QMouseEvent* e) {
    overBackground();
    if (m_dragging && (e->buttons() & Qt::LeftButton)) {
        // Cleared before the move starts: the window manager takes over the mouse, and the release
        // may never arrive here. One press thus starts one move at most.
        m_dragging = false;
        // The window manager moves the window as it would by its caption.
        if (QWindow* w = windowHandle())
            w->startSystemMove();
    }
}

void frmLogin::mouseReleaseEvent(QMouseEvent*) {
    m_dragging = false;
}

// Any close request ends the program. hideWindow() uses hide(), which sends no close event, so
// hiding the login leaves the program running.
void frmLogin::closeEvent(QCloseEvent* e) {
    e->accept();
    m_endProgram();
}

void frmLogin::focusUserNameIfShown() {
    if (isVisible() && txtUserName->isEnabled())
        txtUserName->setFocus();
}

void frmLogin::showAtStart(bool tableShown) {
    // move() sets the top-left corner, so the window's own centre is subtracted from the screen's.
    // It comes before show() so that the window does not appear elsewhere first.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    if (isHidden() && !tableShown)
        show();
    // Has to follow show(), as it does nothing while the window is hidden; with the table already
    // up and the login hidden, the focus is left alone.
    focusUserNameIfShown();
}

void frmLogin::keepOver(QWidget* window) {
    // Called for its side effect: it creates the native window, without which windowHandle() would
    // be null and the transient parent could not be set.
    window->winId();
    if (QWindow* handle = window->windowHandle())
        handle->setTransientParent(windowHandle());
}

} // namespace mv::forms
