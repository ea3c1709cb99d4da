#include "client/forms/frm_play.h"

#include "client/platform/virtual_keys.h"
#include "client/render/zoom.h"
#include "protocol/cards.h"

#include "client/shell/ansi.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace mv::forms {

namespace {
const QColor kStripColour(72, 118, 163);

// A card picture with its pure-green key made transparent.
QPixmap keyedPixmap(const QImage& image) {
    QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* px = reinterpret_cast<uint32_t*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            if ((px[x] & 0x00FFFFFFu) == 0x0000FF00u)
                px[x] = 0;
        }
    }
    keyed.setDevicePixelRatio(image.devicePixelRatio());
    return QPixmap::fromImage(std::move(keyed));
}

QPixmap art(const QString& name, qreal dpr) {
    QPixmap pm(
        QStringLiteral(":/table/%1%2.png").arg(name, dpr > 1 ? QStringLiteral("@2x") : QString()));
    pm.setDevicePixelRatio(dpr > 1 ? 2.0 : 1.0);
    return pm;
}
} // namespace

TableCanvas::TableCanvas(frmPlay& table) : QWidget(&table), m_table(table) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TableCanvas::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const frmPlay& t = m_table;
    p.drawImage(e->rect(), t.m_picture,
                QRectF(QPointF(e->rect().topLeft()), QSizeF(e->rect().size())));
    if (t.m_logoVisible && t.m_g.logo.intersects(e->rect()))
        p.drawPixmap(t.m_g.logo, t.m_logo);
    for (const frmPlay::CardBox& box : t.m_boxes) {
        if (box.visible && !box.shown.isNull() && box.rect.intersects(e->rect()))
            p.drawPixmap(box.rect, box.shown);
    }
    if (t.m_starVisible)
        p.drawPixmap(t.m_g.star, t.m_star);
    if (t.m_jackpotIconVisible)
        p.drawPixmap(t.m_g.jackpotIcon, t.m_jackpotIcon);
    if (t.m_highlightVisible) {
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.drawPixmap(t.m_highlight, t.m_highlightImage);
    }
}

void TableCanvas::mouseMoveEvent(QMouseEvent* e) {
    m_table.pointerAt(e->position().toPoint());
}

void TableCanvas::mousePressEvent(QMouseEvent* e) {
    m_table.clickAt(e->position().toPoint(), e->button());
}

frmPlay::frmPlay(game::TableState& state, game::Paytable& paytable, shell::PlayerOptions& options,
                 account::AccountState& account, game::TableGame& game, shell::Dialogs& dialogs,
                 QWidget* parent)
    : QMainWindow(parent), s(state), m_paytable(paytable), m_playerOptions(options),
      m_account(account), m_game(game), m_dialogs(dialogs),
      m_renderer(state, paytable, account.UserName) {
    setObjectName(QStringLiteral("frmPlay"));
    setWindowTitle(QStringLiteral("Mirelvanta"));
    m_canvas = new TableCanvas(*this);
    setCentralWidget(m_canvas);
    picScroll = new QWidget(m_canvas);
    picScroll->setAutoFillBackground(true);
    QPalette strip = picScroll->palette();
    strip.setColor(QPalette::Window, kStripColour);
    strip.setColor(QPalette::WindowText, Qt::white);
    picScroll->setPalette(strip);
    setFocusPolicy(Qt::StrongFocus);
    // The payout changes a figure every millisecond; the screen shows it at most once a frame.
    m_frame.setSingleShot(true);
    m_frame.setInterval(16);
    connect(&m_frame, &QTimer::timeout, this, &frmPlay::flushRepaint);

    render::RendererHost host;
    host.logoVisible = [this] { return m_logoVisible; };
    host.pauseRunning = [this] { return m_game.animator.pauseRunning(); };
    host.hiddenCardBox = [this] { return m_boxes[0].rect; };
    host.moveHighlight = [this](int top) {
        if (m_highlight.top() != top) {
            markDirty(m_highlight);
            m_highlight.moveTop(top);
            markDirty(m_highlight);
        }
    };
    host.painted = [this](const QRect& r) { markDirty(r); };
    m_renderer.setHost(std::move(host));
    m_renderer.setCanvas(&m_picture);
    m_game.attach(this, &m_renderer, this);
    buildMenus();
}

void frmPlay::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    mnGantung =
        file->addAction(QStringLiteral("Keluar"), this, [this] { m_game.life.mnGantung(); });
    mnTinggalMeja =
        file->addAction(QStringLiteral("Keluar"), this, [this] { m_game.life.mnTinggalMeja(); });
    mnTinggalMeja->setVisible(false);

    mnuPilihMeja = menuBar()->addMenu(QStringLiteral("&Play"));
    mnPilihMeja = mnuPilihMeja->addAction(QStringLiteral("Pilih Meja"), this, [this] {
        const std::string current = tableClass();
        openLobby(current.empty() ? std::string("500") : current);
    });
    mnPilihMeja->setEnabled(false); // until the login lets the player choose

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    mnuz2x = view->addAction(QStringLiteral("Layar Menengah"), this, [this] { changeZoom(2); });
    mnuz1x = view->addAction(QStringLiteral("Layar Besar"), this, [this] { changeZoom(3); });
    mnuz3x = view->addAction(QStringLiteral("Layar Penuh"), this, [this] { changeZoom(4); });
    auto* levels = new QActionGroup(this);
    for (QAction* a : {mnuz2x, mnuz1x, mnuz3x}) {
        a->setCheckable(true);
        levels->addAction(a);
    }
    mnuz2x->setChecked(true);
    view->addSeparator();
    mnPengumuman =
        view->addAction(QStringLiteral("Pengumuman"), this, [this] { showAnnouncement(); });

    // Windows that come with later versions are listed but cannot be opened yet.
    QMenu* bank = menuBar()->addMenu(QStringLiteral("&Bank"));
    mnBankTarik = bank->addAction(QStringLiteral("Tarik Deposit"));
    mnBankTeman = bank->addAction(QStringLiteral("Transfer Antar Pemain"));
    mnCreditPoin = bank->addAction(QStringLiteral("Transfer Infiniti Credit"));
    mnHistori = bank->addAction(QStringLiteral("Histori Game"));
    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Alat"));
    mnPilihan = tools->addAction(QStringLiteral("Pilihan"), this, [this] {
        frmOptions* w = options();
        w->load();
        openOwned(w, true);
    });
    mnGantiPass = tools->addAction(QStringLiteral("Ganti Password"));
    mnRegisTeman = tools->addAction(QStringLiteral("Register Teman"));
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Bantuan"));
    mnuHelpDesk = help->addAction(QStringLiteral("Chat Room"));
    mnuHelpKeyb = help->addAction(QStringLiteral("Keterangan Keyboard"));
    mnRumus = help->addAction(QStringLiteral("Rumus Baca Kartu"));
    mnuHelpAbout = help->addAction(QStringLiteral("Tentang Mirelvanta"));
    for (QAction* later : {mnBankTarik, mnBankTeman, mnCreditPoin, mnHistori, mnGantiPass,
                           mnRegisTeman, mnuHelpDesk, mnuHelpKeyb, mnRumus, mnuHelpAbout})
        later->setEnabled(false);
}

frmOptions* frmPlay::options() {
    if (!m_options) {
        m_options = new frmOptions(
            m_playerOptions, m_game.settingsEffects(),
            [this] { return m_game.animator.dealInterval(); }, this);
        m_options->settingsPath = settingsPath;
        m_options->saveFailed = [this] {
            m_dialogs.MsgBoxKu(QStringLiteral("Pilihan tidak dapat disimpan."),
                               shell::box::Exclamation, QString());
        };
        windowLoaded(m_options);
    }
    return m_options;
}

frmPengumuman* frmPlay::pengumuman() {
    if (!m_pengumuman) {
        m_pengumuman = new frmPengumuman(this);
        m_pengumuman->redrawTable = [this] { m_renderer.RedrawTable(); };
        connect(m_pengumuman, &QDialog::rejected, this, [this] { m_renderer.RedrawTable(); });
        windowLoaded(m_pengumuman);
    }
    return m_pengumuman;
}

// A window over the table: the table waits, disabled, until it closes.
void frmPlay::openOwned(QDialog* window, bool centreOverTable) {
    setTableWindowEnabled(false);
    if (centreOverTable) {
        const QRect table = frameGeometry();
        window->move(table.left() + (table.width() - window->width()) / 2,
                     table.top() + (table.height() - window->height()) / 2);
    } else if (const QScreen* scr = screen()) {
        window->move(scr->availableGeometry().center() - window->rect().center());
    }
    connect(
        window, &QDialog::finished, this, [this] { setTableWindowEnabled(true); },
        Qt::SingleShotConnection);
    window->show();
    window->raise();
    window->activateWindow();
}

void frmPlay::showAnnouncement() {
    frmPengumuman* w = pengumuman();
    w->load(shell::fromAnsi(s.AnnounceText));
    openOwned(w, false);
}

void frmPlay::playerTurn() {
    // Ask for the player's attention once while the table waits and the window is elsewhere.
    if (!isActiveWindow() && !m_alerted) {
        m_alerted = true;
        ++m_alertsAsked;
        QApplication::alert(this);
    }
}

void frmPlay::loadTable() {
    if (m_loaded)
        return;
    m_loaded = true;
    const qreal dpr = devicePixelRatioF();
    m_sprites = render::SpriteSet::load(dpr);
    m_renderer.setSprites(&m_sprites);
    m_highlightImage = art(QStringLiteral("highlight"), dpr);
    QPixmap hand = art(QStringLiteral("hand"), dpr);
    m_hand = QCursor(hand, 8, 1);
    move(0, 0);
    ApplyZoom(2);
    m_game.life.load();
}

const render::SpriteSheet& frmPlay::cardSheet() const {
    if (m_playerOptions.CardStyle == 1)
        return m_sprites.botak;
    return m_g.ZoomLevel >= 3 ? m_sprites.large : m_sprites.standard;
}

void frmPlay::ApplyZoom(int level) {
    const QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = scr ? scr->size() : QSize(1280, 1024);
    const qreal dpr = devicePixelRatioF();
    m_logo = art(level >= 3 ? QStringLiteral("img50") : QStringLiteral("img60"), dpr);
    m_jackpotIcon = art(level >= 3 ? QStringLiteral("jp_large") : QStringLiteral("jp_medium"), dpr);
    m_star = art(level >= 3 ? QStringLiteral("star_large") : QStringLiteral("star"), dpr);
    m_g = render::ApplyZoom(level, m_account.IsNewWindows, screenSize);
    m_renderer.setGeometry(m_g);

    m_picture = QImage(m_g.canvas * dpr, QImage::Format_RGB32);
    m_picture.setDevicePixelRatio(dpr);
    m_picture.fill(Qt::black);
    m_canvas->setFixedSize(m_g.canvas);
    if (m_g.fullScreen) {
        move(0, 0);
    }
    adjustSize();
    picScroll->setGeometry(0, 0, m_g.canvas.width(), m_g.StripHeight);
    picScroll->setVisible(m_g.StripHeight > 0);
    m_highlight = m_g.highlight;

    for (int i = 0; i < 7; ++i) {
        m_boxes[static_cast<size_t>(i)].rect =
            QRect(m_g.cardPos[static_cast<size_t>(i)], QSize(m_g.CardWidth, m_g.CardHeight));
        refreshBox(i);
    }
    if (s.DoubleActive || s.DoubleWon)
        m_game.messages.LayoutDoubleCards();
    markDirty(m_canvas->rect());
}

void frmPlay::Relayout() {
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

void frmPlay::markDirty(const QRect& r) {
    m_dirty |= r;
    if (!m_frame.isActive())
        m_frame.start();
}

void frmPlay::flushRepaint() {
    m_frame.stop();
    if (!m_dirty.isEmpty())
        m_canvas->update(m_dirty);
    m_dirty = QRegion();
}

void frmPlay::checkZoomItem(int level) {
    (level == 4 ? mnuz3x : (level == 3 ? mnuz1x : mnuz2x))->setChecked(true);
}

void frmPlay::toggleTickerStrip() {
    m_account.IsNewWindows = !m_account.IsNewWindows;
    Relayout();
}

void frmPlay::refreshBox(int slot) {
    CardBox& box = m_boxes[static_cast<size_t>(slot)];
    if (box.cell < 0 || m_sprites.standard.isNull()) {
        box.shown = QPixmap();
        markDirty(box.rect);
        return;
    }
    QImage image = cardSheet().cell(box.cell).copy();
    const QSize logical(m_g.CardWidth, m_g.CardHeight);
    const qreal dpr = m_picture.devicePixelRatio();
    if (image.size() != logical * dpr) {
        // The sports set exists in the standard size only; larger boxes show it scaled.
        image = image.scaled(logical * dpr, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image.setDevicePixelRatio(dpr);
    }
    // One pass cleans the green key and, for a dimmed card, darkens it.
    render::SetBrightness(image, static_cast<float>(std::min(box.brightness, 0)));
    box.shown = keyedPixmap(image);
    markDirty(box.rect);
}

void frmPlay::setCardBox(int slot, int cell, int brightness, bool visible) {
    if (slot < 0 || slot > 6)
        return;
    CardBox& box = m_boxes[static_cast<size_t>(slot)];
    box.cell = cell;
    box.brightness = brightness;
    box.visible = visible;
    refreshBox(slot);
}

void frmPlay::setCardBoxVisible(int slot, bool visible) {
    if (slot < 0 || slot > 6)
        return;
    CardBox& box = m_boxes[static_cast<size_t>(slot)];
    if (box.visible != visible) {
        box.visible = visible;
        markDirty(box.rect);
    }
}

void frmPlay::layoutCardBoxes() {
    for (int i = 0; i < 7; ++i) {
        CardBox& box = m_boxes[static_cast<size_t>(i)];
        markDirty(box.rect);
        box.rect = QRect(m_g.cardPos[static_cast<size_t>(i)], QSize(m_g.CardWidth, m_g.CardHeight));
        markDirty(box.rect);
    }
}

void frmPlay::layoutDoubleCards() {
    const int level = m_g.ZoomLevel;
    const int top = m_g.cardPos[0].y();
    const int left0 = m_g.OriginX + (level == 2 ? 15 : (level == 3 ? 20 : 25));
    const int first = level == 2 ? 205 : (level == 3 ? 305 : m_g.OriginX + 310);
    const int step = level == 2 ? 45 : 70;
    for (int i = 0; i < 7; ++i) {
        CardBox& box = m_boxes[static_cast<size_t>(i)];
        markDirty(box.rect);
        const int x = i == 0 ? left0 : first + (i - 1) * step;
        box.rect = QRect(QPoint(x, top), QSize(m_g.CardWidth, m_g.CardHeight));
        const uint8_t code = s.Cards[static_cast<size_t>(i)];
        box.cell =
            i == 0 ? protocol::kBackCell : (protocol::isCard(code) ? protocol::cellOf(code) : -1);
        box.brightness = 0;
        box.visible = true;
        refreshBox(i);
    }
}

void frmPlay::showGuess(const std::string& guess) {
    const QRect box = m_boxes[0].rect;
    m_renderer.DrawSpriteText(
        guess, box.left() + box.width() - static_cast<int>(std::lround(m_g.CellWidth / 1.1)),
        box.top() + box.height() / 2 - m_g.RowHeight, render::Green);
}

void frmPlay::startSpinDisplay() {
    m_highlight = m_g.highlight;
    m_renderer.RedrawTable();
    m_renderer.DrawPayAmounts(true);
    setJackpotIconVisible(true);
    m_highlightVisible = true;
    markDirty(m_canvas->rect());
}

void frmPlay::hideHighlightBar() {
    m_highlightVisible = false;
    markDirty(m_highlight);
    m_highlight = m_g.highlight;
}

void frmPlay::setLogoVisible(bool visible) {
    if (m_logoVisible != visible) {
        m_logoVisible = visible;
        markDirty(m_g.logo);
    }
}

void frmPlay::setStarVisible(bool visible) {
    m_starVisible = visible;
    markDirty(m_g.star);
}

void frmPlay::setJackpotIconVisible(bool visible) {
    m_jackpotIconVisible = visible;
    markDirty(m_g.jackpotIcon);
}

void frmPlay::showTableWindow() {
    hideLogin();
    loadTable();
    show();
    raise();
    activateWindow();
}

void frmPlay::loadSettingsAndShow() {
    loadSettings();
    showTableWindow();
}

void frmPlay::setTablePartsEnabled(bool enabled) {
    // Only the table's own parts: disabling the window itself would disable the windows it
    // owns (the lobby, options), which must stay usable meanwhile.
    m_tableEnabled = enabled;
    menuBar()->setEnabled(enabled);
    m_canvas->setEnabled(enabled);
}

void frmPlay::setTableWindowEnabled(bool enabled) {
    setTablePartsEnabled(enabled);
    if (enabled) {
        activateWindow();
        setFocus();
    }
}

void frmPlay::setHandCursor() {
    updateCursor(m_lastPointer);
}

void frmPlay::updateCursor(QPoint p) {
    const bool hot = s.AtTable && (m_g.BetZones[0].contains(p) || m_g.BetZones[1].contains(p) ||
                                   m_g.RankZone.contains(p) || m_g.inCardBand(p));
    m_canvas->setCursor(hot ? m_hand : QCursor(Qt::ArrowCursor));
}

void frmPlay::pointerAt(QPoint p) {
    m_lastPointer = p;
    updateCursor(p);
}

void frmPlay::clickAt(QPoint p, Qt::MouseButton button) {
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    const game::Button b = button == Qt::LeftButton ? game::Button::Left : game::Button::Right;
    game::ClickTarget target = game::ClickTarget::Window;
    if (m_starVisible && m_g.star.contains(p)) {
        target = game::ClickTarget::Star;
    } else if (m_g.BetZones[0].contains(p) || m_g.BetZones[1].contains(p)) {
        target = game::ClickTarget::BetZone;
    } else if (m_g.RankZone.contains(p)) {
        target = game::ClickTarget::RankZone;
    } else {
        for (int i = 6; i >= 0; --i) {
            const CardBox& box = m_boxes[static_cast<size_t>(i)];
            if (box.visible && box.rect.contains(p)) {
                target = game::ClickTarget::CardBox;
                break;
            }
        }
        if (target == game::ClickTarget::Window) {
            if (m_logoVisible && m_g.logo.contains(p))
                target = game::ClickTarget::Logo;
            else if (m_g.inCardBand(p))
                target = game::ClickTarget::CardBox;
        }
    }
    m_alerted = false;
    m_game.commands.click(target, b);
}

void frmPlay::keyPressEvent(QKeyEvent* e) {
    const int vk = platform::virtualKeyForQtKey(e->key(), e->modifiers() & Qt::KeypadModifier);
    if (vk == 0) {
        QMainWindow::keyPressEvent(e);
        return;
    }
    m_alerted = false;
    m_game.commands.keyDown(vk);
}

void frmPlay::closeEvent(QCloseEvent* e) {
    // Closing the window asks to leave the table instead; while a window it owns is open the
    // table is disabled and its close box does nothing.
    e->ignore();
    if (m_tableEnabled)
        m_game.life.mnTinggalMeja();
}

void frmPlay::focusOutEvent(QFocusEvent* e) {
    QMainWindow::focusOutEvent(e);
    m_renderer.RedrawTable();
}

} // namespace mv::forms
