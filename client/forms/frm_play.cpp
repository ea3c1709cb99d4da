/*
 * Runs the table window: it turns mouse, keys and menu items into calls on the game and the shell,
 * and carries out what the game asks of the screen. The constructor wires canvas, renderer and
 * game together; pictures and geometry follow in loadTable(), which showTableWindow() calls before
 * showing. A change of zoom or strip goes through ApplyZoom(), which replaces the geometry m_g and
 * the picture, and the table is then redrawn. While m_connectionNotice holds text the window is
 * reconnecting: the table is disabled, and Escape is the only game key that still acts.
 */
#include "client/forms/frm_play.h"

#include "assets/built_in_picture.h"
#include "client/forms/form_helpers.h"
#include "client/platform/virtual_keys.h"
#include "client/render/zoom.h"
#include "client/text/ansi.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>

namespace mv::forms {

namespace {
QPixmap art(const QString& name, qreal dpr) {
    QPixmap pm = assets::builtInPicture(
        QStringLiteral(":/table/%1%2.png").arg(name, dpr > 1 ? QStringLiteral("@2x") : QString()));
    pm.setDevicePixelRatio(dpr > 1 ? 2.0 : 1.0);
    return pm;
}
} // namespace

// The menus of the table window, in the order they stand. An item without a command belongs
// to a later version and is shown disabled.
struct frmPlay::MenuItem {
    std::string_view menu; // the menu's name; a new name starts a new menu
    std::string_view menuTitle;
    std::string_view name; // the command's name; empty for a separator
    std::string_view text;
    void (frmPlay::*command)() = nullptr;
    bool zoomLevel = false; // one of the three exclusive level items
};

// Rows of one menu must stand together: buildMenus() compares a row only with the menu before it,
// so a name that returned later would open a second menu. The names double as keys for command()
// and menu(), so renaming one here means renaming it there too.
const frmPlay::MenuItem frmPlay::kMenu[] = {
    {"mnuFile", "&File", "mnGantung", "Keluar", &frmPlay::gantung},
    {"mnuFile", "&File", "mnTinggalMeja", "Keluar", &frmPlay::tinggalMeja},
    {"mnuPilihMeja", "&Play", "mnPilihMeja", "Pilih Meja", &frmPlay::pilihMeja},
    {"mnuView", "&View", "mnuz2x", "Layar Menengah", &frmPlay::zoomMedium, true},
    {"mnuView", "&View", "mnuz1x", "Layar Besar", &frmPlay::zoomLarge, true},
    {"mnuView", "&View", "mnuz3x", "Layar Penuh", &frmPlay::zoomFull, true},
    {"mnuView", "&View", "", ""},
    {"mnuView", "&View", "mnPengumuman", "Pengumuman", &frmPlay::showAnnouncement},
    {"mnuBank", "&Bank", "mnBankTarik", "Tarik Deposit", &frmPlay::bankTarik},
    {"mnuBank", "&Bank", "mnBankTeman", "Transfer Antar Pemain", &frmPlay::bankTeman},
    {"mnuBank", "&Bank", "mnCreditPoin", "Transfer Infiniti Credit", &frmPlay::creditPoin},
    {"mnuBank", "&Bank", "mnHistori", "Histori Game", &frmPlay::histori},
    {"mnuAlat", "&Alat", "mnPilihan", "Pilihan", &frmPlay::openOptions},
    {"mnuAlat", "&Alat", "mnGantiPass", "Ganti Password", &frmPlay::gantiPass},
    {"mnuAlat", "&Alat", "mnRegisTeman", "Register Teman", &frmPlay::regisTeman},
    {"mnuBantuan", "&Bantuan", "mnuHelpDesk", "Chat Room", &frmPlay::helpDesk},
    {"mnuBantuan", "&Bantuan", "mnuHelpKeyb", "Keterangan Keyboard", &frmPlay::helpKeyb},
    {"mnuBantuan", "&Bantuan", "mnRumus", "Rumus Baca Kartu", &frmPlay::rumusBacaKartu},
    {"mnuBantuan", "&Bantuan", "mnuHelpAbout", "Tentang Mirelvanta", &frmPlay::helpAbout},
};

// Gives the renderer the few things it needs from the window without making it know the window
// class. It holds only a reference, so it must not outlive the window.
class frmPlay::CanvasHost final : public render::RendererHost {
public:
    explicit CanvasHost(frmPlay& window) : w(window) {}
    bool logoVisible() const override { return w.m_canvas->logo.visible; }
    bool pauseRunning() const override { return w.m_game.animator.pauseRunning(); }
    QRect hiddenCardBox() const override { return w.m_canvas->boxes[0].rect; }
    void moveHighlight(int top) override {
        QRect& bar = w.m_canvas->highlightRect;
        if (bar.top() != top) {
            // Both the old and the new place are marked; without the first, the bar would leave
            // its image behind.
            w.m_canvas->markDirty(bar);
            bar.moveTop(top);
            w.m_canvas->markDirty(bar);
        }
    }
    void painted(const QRect& area) override { w.m_canvas->markDirty(area); }

private:
    frmPlay& w;
};

// Defined here, where CanvasHost is a complete type, as destroying a std::unique_ptr to it
// requires.
frmPlay::~frmPlay() = default;

frmPlay::frmPlay(game::TableSession& session, game::Paytable& paytable,
                 settings::PlayerOptions& options, account::AccountState& account,
                 game::TableGame& game, shell::Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), s(session.state()), m_paytable(paytable), m_playerOptions(options),
      m_account(account), m_game(game), m_dialogs(dialogs),
      m_renderer(session.m_state, paytable, account.UserName),
      m_marquee(account.IsNewWindows, options.PrizeMusicOn),
      m_options(
          [this] {
              auto* w = new frmOptions(
                  m_playerOptions, m_game.settingsEffects(),
                  [this] { return m_game.animator.dealInterval(); }, this);
              // Copied when the options window is made; a later change of the window's own
              // settingsPath does not reach it.
              w->settingsPath = settingsPath;
              w->saveFailed = [this] {
                  m_dialogs.MsgBoxKu(QStringLiteral("Pilihan tidak dapat disimpan."),
                                     shell::box::Exclamation, QString());
              };
              return w;
          },
          m_windowLoaded),
      m_pengumuman(
          [this] {
              auto* w = new frmPengumuman(this);
              w->redrawTable = [this] { m_renderer.RedrawTable(); };
              // Tied to rejected, so closing by Esc or the close box redraws the table while OK
              // does not.
              connect(w, &QDialog::rejected, this, [this] { m_renderer.RedrawTable(); });
              return w;
          },
          m_windowLoaded),
      m_keyBoard([this] { return new frmKeyBoard(this); }, m_windowLoaded),
      m_rumus([this] { return new frmRumus(this); }, m_windowLoaded),
      m_about(
          [this] {
              auto* w = new frmAbout(this);
              // The counterpart of helpAbout(), which disables the table before opening this
              // window.
              connect(w, &QDialog::finished, this, [this] { setTableWindowEnabled(true); });
              return w;
          },
          m_windowLoaded) {
    setObjectName(QStringLiteral("frmPlay"));
    setWindowTitle(QStringLiteral("Mirelvanta"));
    m_canvas = new TableCanvas(this);
    // The canvas keeps pointers, so it sees a new m_g at once, whereas the renderer is handed the
    // geometry anew in ApplyZoom().
    m_canvas->geometry = &m_g;
    m_canvas->state = &s;
    m_canvas->paytable = &m_paytable;
    m_canvas->pointerMoved = [this](QPoint p) { pointerAt(p); };
    m_canvas->clicked = [this](QPoint p, Qt::MouseButton b) { clickAt(p, b); };
    // Asked at each use, so a new card style or zoom needs no notice to the canvas. Style 1 wins
    // over the zoom; otherwise levels 3 and up take the large sheet and level 2 the standard one.
    m_canvas->cardSheet = [this] {
        if (m_playerOptions.CardStyle == 1)
            return &m_sprites.botak;
        return m_g.ZoomLevel >= 3 ? &m_sprites.large : &m_sprites.standard;
    };
    m_canvas->logo.visible = true;
    m_canvas->star.visible = true;
    setCentralWidget(m_canvas);
    picScroll = new TickerStrip(m_canvas);
    m_marquee.setView(this);
    setFocusPolicy(Qt::StrongFocus);

    m_rendererHost = std::make_unique<CanvasHost>(*this);
    m_renderer.setHost(m_rendererHost.get());
    m_renderer.setCanvas(&m_canvas->picture);
    // By now the canvas, the renderer's host and its picture are in place, which calls from the
    // game into this window rely on.
    m_game.attach(this, &m_renderer, this);
}

// The menus are made when first asked for: the window is not shown at the login, and making a
// menu bar loads the toolkit's picture plugins, a good part of the start-up.
QMenuBar* frmPlay::menus() const {
    if (!m_menusBuilt) {
        // Set before the build, because buildMenus() calls command(), which comes back here; set
        // afterwards, the two would call each other without end.
        m_menusBuilt = true;
        const_cast<frmPlay*>(this)->buildMenus();
    }
    return menuBar();
}

void frmPlay::buildMenus() {
    QMenu* current = nullptr;
    auto* levels = new QActionGroup(this);
    for (const MenuItem& item : kMenu) {
        if (!current || current->objectName() != QLatin1String(item.menu)) {
            current = menuBar()->addMenu(QString::fromLatin1(item.menuTitle));
            current->setObjectName(QString::fromLatin1(item.menu));
        }
        if (item.name.empty()) {
            current->addSeparator();
            continue;
        }
        QAction* a = current->addAction(QString::fromLatin1(item.text));
        a->setObjectName(QString::fromLatin1(item.name));
        if (item.command)
            connect(a, &QAction::triggered, this, [this, c = item.command] { (this->*c)(); });
        else
            a->setEnabled(false);
        if (item.zoomLevel) {
            a->setCheckable(true);
            // The group is exclusive, so checking one level unchecks the other two.
            levels->addAction(a);
        }
    }
    // Two items read "Keluar"; hiding this one leaves a single one in view at the start.
    command("mnTinggalMeja")->setVisible(false);
    command("mnPilihMeja")->setEnabled(false); // until the login lets the player choose
    // The same level that loadTable() applies first.
    checkZoomItem(2);
}

// Gives null for a name that is not in kMenu, and callers use the result directly, so the names
// must match exactly.
QAction* frmPlay::command(std::string_view name) const {
    return menus()->findChild<QAction*>(QString::fromLatin1(name));
}

QMenu* frmPlay::menu(std::string_view name) const {
    return menus()->findChild<QMenu*>(QString::fromLatin1(name));
}

void frmPlay::pilihMeja() {
    // Opens the lobby on the present table class, or on the first class of the list when there is
    // none.
    const std::string current = m_actions->tableClass();
    m_actions->openLobby(current.empty() ? std::string(protocol::kTableClasses[0].tableClass)
                                         : current);
}

void frmPlay::openOptions() {
    m_options->load();
    openOwned(options(), true);
}

// Opens a window that blocks the table until it finishes. It is centred over the table's frame or
// on the free area of the screen; with no screen known, it is shown without being placed.
void frmPlay::openOwned(QDialog* window, bool centreOverTable) {
    setTableWindowEnabled(false);
    if (centreOverTable) {
        placeByFrame(window, this,
                     [this](QSize frame) { return centredOver(frameGeometry(), frame); });
    } else if (const QScreen* scr = screen()) {
        const QRect area = scr->availableGeometry();
        placeByFrame(window, this, [area](QSize frame) { return centredOver(area, frame); });
    }
    // Single-shot, because a window opened again would otherwise gather one more connection each
    // time.
    connect(
        window, &QDialog::finished, this, [this] { setTableWindowEnabled(true); },
        Qt::SingleShotConnection);
    window->show();
    window->raise();
    window->activateWindow();
}

void frmPlay::showAnnouncement() {
    m_pengumuman->load(text::fromAnsi(s.AnnounceText));
    openOwned(pengumuman(), false);
}

void frmPlay::helpKeyb() {
    openHelp(keyBoard(), help::HelpPlacement::BesideAtMediumZoom);
}

void frmPlay::rumusBacaKartu() {
    m_rumus->load();
    openHelp(rumus(), help::HelpPlacement::BesideAtMediumZoom);
}

void frmPlay::helpAbout() {
    setTableWindowEnabled(false);
    openHelp(about(), help::HelpPlacement::CentredOverTable);
}

// Leaves the table usable, so the keyboard and formula windows can stay open during play;
// helpAbout() disables the table itself.
void frmPlay::openHelp(QDialog* window, help::HelpPlacement placement) {
    // Tops, lefts, widths and heights are those of the frames, title bars included.
    placeByFrame(window, this, [this, placement](QSize frame) {
        return help::helpWindowTopLeft(frameGeometry(), frame, m_g.ZoomLevel, placement);
    });
    window->show();
    window->raise();
    window->activateWindow();
}

void frmPlay::playerTurn() {
    // Ask for the player's attention once while the table waits and the window is elsewhere.
    if (!isActiveWindow() && !m_alerted) {
        // Cleared by the next click on the canvas or known key, so repeated calls during one wait
        // alert once.
        m_alerted = true;
        ++m_alertsAsked;
        QApplication::alert(this);
    }
}

// Does its work once; later calls return at once. The sprites are loaded before ApplyZoom(), which
// refreshes the card boxes, and life.load() comes last, when the window has its size and pictures.
void frmPlay::loadTable() {
    if (m_loaded)
        return;
    m_loaded = true;
    const qreal dpr = devicePixelRatioF();
    m_sprites = render::SpriteSet::load(dpr);
    m_renderer.setSprites(&m_sprites);
    m_canvas->highlight.pixmap = art(QStringLiteral("highlight"), dpr);
    m_hand = QCursor(art(QStringLiteral("hand"), dpr), 8, 1);
    move(0, 0);
    menus(); // before the window takes its size
    ApplyZoom(2);
    m_actions->setIcon(winId());
    m_game.life.load();
}

// Fits the whole window to a zoom level. The new geometry must come first, as the picture, the
// canvas, the strip and the card boxes are all measured from it. The new picture starts black, so
// changeZoom() and Relayout() redraw the table afterwards.
void frmPlay::ApplyZoom(int level) {
    const QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = scr ? scr->size() : QSize(1280, 1024);
    const qreal dpr = devicePixelRatioF();
    const bool large = level >= 3;
    setWindowTitle(QLatin1String(render::kCaption));
    m_canvas->logo.pixmap = art(large ? QStringLiteral("img50") : QStringLiteral("img60"), dpr);
    m_canvas->jackpotIcon.pixmap =
        art(large ? QStringLiteral("jp_large") : QStringLiteral("jp_medium"), dpr);
    m_canvas->star.pixmap = art(large ? QStringLiteral("star_large") : QStringLiteral("star"), dpr);
    m_g = render::ApplyZoom(level, m_account.IsNewWindows, screenSize);
    m_renderer.setGeometry(m_g);

    // Assigned in place: the renderer holds a pointer to this very image, so the object itself
    // must stay where it is.
    QImage& picture = m_canvas->picture;
    // The image has device pixels but is painted in window units: a canvas 800 wide at a ratio of
    // 1.5 gives 1200 pixels.
    picture = QImage(m_g.canvas * dpr, QImage::Format_RGB32);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::black);
    m_canvas->setFixedSize(m_g.canvas);
    if (m_g.fullScreen)
        move(0, 0);
    // After the canvas has its fixed size, so that the window shrinks or grows to it.
    adjustSize();
    picScroll->setGeometry(0, 0, m_g.canvas.width(), m_g.StripHeight);
    picScroll->setVisible(m_g.StripHeight > 0);
    picScroll->setPointSize(m_g.stripFontSize);
    picScroll->setText(QString(render::kIdleBlanks, QLatin1Char(' ')));
    m_canvas->highlightRect = m_g.highlight;

    m_canvas->layoutCardBoxes();
    for (int i = 0; i < 7; ++i)
        m_canvas->refreshBox(i);
    // A running double has its own card layout, which must follow the ordinary one set above.
    if (s.doubleRunning())
        m_game.messages.LayoutDoubleCards();
    m_canvas->markDirty(m_canvas->rect());
}

void frmPlay::Relayout() {
    // A maximized or minimized window would not take the size that ApplyZoom() gives it.
    if (isMaximized() || isMinimized())
        showNormal();
    ApplyZoom(m_g.ZoomLevel);
    if (m_game.life.demoRunning())
        m_game.life.enableDemo();
    m_renderer.clearAndRedraw();
}

void frmPlay::changeZoom(int level) {
    const QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = scr ? scr->size() : QSize();
    // The menu checks an item as it is chosen; a refused or ignored change leaves the check
    // on the level in use.
    checkZoomItem(m_g.ZoomLevel);
    // A screen that is too small is answered with a message, an ignored change with nothing; both
    // leave before anything is altered.
    switch (render::zoomVerdict(level, m_g.ZoomLevel, screenSize, s)) {
    case render::ZoomVerdict::ScreenTooSmall:
        m_dialogs.MsgBoxKu(QString::fromLatin1(render::kZoomRefused), shell::box::Critical,
                           QString());
        return;
    case render::ZoomVerdict::Ignore: return;
    case render::ZoomVerdict::Apply: break;
    }
    checkZoomItem(level);
    showNormal();
    ApplyZoom(level);
    if (m_game.life.demoRunning())
        m_game.life.enableDemo();
    m_renderer.clearAndRedraw();
}

// The digits in the item names are not the levels: level 4 is mnuz3x, level 3 is mnuz1x, and the
// rest fall to mnuz2x. setChecked() does not emit triggered, so the zoom command is not run again.
void frmPlay::checkZoomItem(int level) {
    command(level == 4 ? "mnuz3x" : (level == 3 ? "mnuz1x" : "mnuz2x"))->setChecked(true);
}

void frmPlay::toggleTickerStrip() {
    // The geometry is worked out from this flag, so the window has to be laid out anew after it
    // changes.
    m_account.IsNewWindows = !m_account.IsNewWindows;
    Relayout();
}

void frmPlay::showStripText(const QString& text) {
    // The notice outranks the running text, so the marquee may go on stepping without wiping it
    // out.
    picScroll->setText(m_connectionNotice.isEmpty() ? text : m_connectionNotice);
}

void frmPlay::setCaption(const QString& caption) {
    // The server's text stays one line, and a "[*]" in it is shown, not taken as the mark of
    // unsaved changes. While the strip is off, the caption carries the connection's notice.
    QString title = m_connectionNotice.isEmpty() || m_account.IsNewWindows
                        ? caption
                        : QLatin1String(render::kCaption) + QLatin1Char(' ') + m_connectionNotice;
    // Control characters such as tabs and line breaks each become a space, so the length stays the
    // same.
    for (QChar& c : title) {
        if (c.unicode() < 32 || c.unicode() == 127)
            c = QLatin1Char(' ');
    }
    // Qt shows a doubled mark as one plain "[*]", so "Meja [*]" goes in as "Meja [*][*]" and reads
    // as it was sent.
    setWindowTitle(title.replace(QLatin1String("[*]"), QLatin1String("[*][*]")));
}

void frmPlay::setCardBox(int slot, int cell, int brightness, bool visible) {
    m_canvas->setCardBox(slot, cell, brightness, visible);
}

void frmPlay::setCardBoxVisible(int slot, bool visible) {
    m_canvas->setCardBoxVisible(slot, visible);
}

void frmPlay::layoutCardBoxes() {
    m_canvas->layoutCardBoxes();
}

void frmPlay::layoutDoubleCards() {
    m_canvas->layoutDoubleCards(s.Cards);
}

void frmPlay::showGuess(const std::string& guess) {
    const QRect box = m_canvas->boxes[0].rect;
    // The text starts CellWidth / 1.1 left of the box's right edge: with a box at 200, 110 wide,
    // and a cell width of 110, that is 200 + 110 - 100 = 210. It stands one row above the middle.
    m_renderer.DrawSpriteText(
        guess, box.left() + box.width() - static_cast<int>(std::lround(m_g.CellWidth / 1.1)),
        box.top() + box.height() / 2 - m_g.RowHeight, render::Green);
}

void frmPlay::startSpinDisplay() {
    m_canvas->highlightRect = m_g.highlight;
    // The table is redrawn before the pay amounts, which would otherwise be painted over.
    m_renderer.RedrawTable();
    m_renderer.DrawPayAmounts(true);
    setJackpotIconVisible(true);
    m_canvas->highlight.visible = true;
    m_canvas->markDirty(m_canvas->rect());
}

void frmPlay::hideHighlightBar() {
    m_canvas->highlight.visible = false;
    // Marked before the rectangle goes back to its start, since the place to repaint is where the
    // bar last stood.
    m_canvas->markDirty(m_canvas->highlightRect);
    m_canvas->highlightRect = m_g.highlight;
}

void frmPlay::setLogoVisible(bool visible) {
    if (m_canvas->logo.visible != visible) {
        m_canvas->logo.visible = visible;
        m_canvas->markDirty(m_g.logo);
    }
}

void frmPlay::setStarVisible(bool visible) {
    m_canvas->star.visible = visible;
    m_canvas->markDirty(m_g.star);
}

void frmPlay::setJackpotIconVisible(bool visible) {
    m_canvas->jackpotIcon.visible = visible;
    m_canvas->markDirty(m_g.jackpotIcon);
}

void frmPlay::showTableWindow() {
    // The login goes before the table appears; loadTable() has an effect only the first time.
    m_actions->hideLogin();
    loadTable();
    show();
    raise();
    activateWindow();
}

void frmPlay::loadSettingsAndShow() {
    m_actions->loadSettings();
    showTableWindow();
}

void frmPlay::rejoinAttempt(int attempt) {
    // An empty notice means the first attempt: only then is the game halted and the table
    // disabled. Later attempts just change the number shown.
    if (m_connectionNotice.isEmpty()) {
        m_game.halt();
        setTablePartsEnabled(false);
    }
    m_connectionNotice =
        QStringLiteral("Koneksi terputus. Menyambung ulang, percobaan ke-%1... (Esc: berhenti)")
            .arg(attempt);
    m_canvas->setNotice(m_connectionNotice);
    // With the strip on, the notice runs there; otherwise setCaption() puts it in the title by
    // itself, whatever caption it is given.
    if (m_account.IsNewWindows)
        picScroll->setText(m_connectionNotice);
    else
        setCaption(QLatin1String(render::kCaption));
}

void frmPlay::rejoinEnded() {
    // Cleared first, because setCaption() would otherwise build the title from the notice again.
    m_connectionNotice.clear();
    m_canvas->setNotice(QString());
    // The marquee takes the strip and the caption back at its next step.
    picScroll->setText(QString());
    setCaption(QLatin1String(render::kCaption));
    setTablePartsEnabled(true);
}

void frmPlay::forgetSeat() {
    m_game.forgetSeat();
    // A replay cut short leaves its quick interval behind.
    m_game.animator.setDealInterval(m_playerOptions.SpeedValue);
    layoutCardBoxes();
    // Hides the seven card boxes after they are back in their ordinary places.
    for (int i = 0; i < 7; ++i)
        setCardBoxVisible(i, false);
    setLogoVisible(true);
    m_renderer.RedrawTable();
}

void frmPlay::enablePilihMeja() {
    command("mnPilihMeja")->setEnabled(true);
}

// Acts on the whole menu, while enablePilihMeja() acts on the item in it; the item can be chosen
// only when both are enabled.
void frmPlay::setPilihMejaEnabled(bool enabled) {
    menu("mnuPilihMeja")->setEnabled(enabled);
}

void frmPlay::setTablePartsEnabled(bool enabled) {
    // Only the table's own parts: disabling the window itself would disable the windows it
    // owns (the lobby, options), which must stay usable meanwhile.
    m_tableEnabled = enabled;
    menus()->setEnabled(enabled);
    m_canvas->setEnabled(enabled);
}

void frmPlay::setTableWindowEnabled(bool enabled) {
    setTablePartsEnabled(enabled);
    // Enabling also takes the focus back, so that keys reach keyPressEvent() again; disabling
    // leaves it to the window being opened.
    if (enabled) {
        activateWindow();
        setFocus();
    }
}

void frmPlay::setHandCursor() {
    // Uses the last known position, as the cursor also depends on s.AtTable, which can change
    // while the mouse rests.
    updateCursor(m_lastPointer);
}

void frmPlay::updateCursor(QPoint p) {
    // The hand appears over the two bet zones, the rank zone and the card band, and only while
    // seated at a table.
    const bool hot = s.AtTable && (m_g.BetZones[0].contains(p) || m_g.BetZones[1].contains(p) ||
                                   m_g.RankZone.contains(p) || m_g.inCardBand(p));
    m_canvas->setCursor(hot ? m_hand : QCursor(Qt::ArrowCursor));
}

void frmPlay::pointerAt(QPoint p) {
    m_lastPointer = p;
    updateCursor(p);
}

// The middle and other extra buttons are dropped before they can clear the alert or reach the
// game.
void frmPlay::clickAt(QPoint p, Qt::MouseButton button) {
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    m_alerted = false;
    m_game.commands.click(m_canvas->targetAt(p),
                          button == Qt::LeftButton ? game::Button::Left : game::Button::Right);
}

void frmPlay::keyPressEvent(QKeyEvent* e) {
    // The keypad modifier is passed on so that keypad keys can be told from those of the main
    // block. A result of 0 means no known key, and Qt then handles the event.
    const int vk = platform::virtualKeyForQtKey(e->key(), e->modifiers() & Qt::KeypadModifier);
    if (vk == 0) {
        QMainWindow::keyPressEvent(e);
        return;
    }
    m_alerted = false;
    // During reconnecting the keys stop here, and Escape gives up the attempts.
    if (!m_connectionNotice.isEmpty()) {
        if (vk == platform::vk::Escape)
            m_actions->stopRejoining();
        return;
    }
    m_game.commands.keyDown(vk);
}

void frmPlay::closeEvent(QCloseEvent* e) {
    // Closing the window asks to leave the table instead; while a window it owns is open the
    // table is disabled and its close box does nothing.
    e->ignore();
    // While reconnecting, the close box does the same as Escape.
    if (!m_connectionNotice.isEmpty())
        m_actions->stopRejoining();
    else if (m_tableEnabled)
        m_game.life.mnTinggalMeja();
}

void frmPlay::focusOutEvent(QFocusEvent* e) {
    // The base class sees the event first; the table is then drawn again without the focus.
    QMainWindow::focusOutEvent(e);
    m_renderer.RedrawTable();
}

} // namespace mv::forms
