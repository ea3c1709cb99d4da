/*
 * Draws the updater's window and the percentage area inside it. Progress comes in through
 * showPercent and setBarWidth, which the window passes to its two child widgets. The percentage
 * area keeps a picture of its own: a new figure, a new back colour or a resize redraws that
 * picture, and painting only copies it to the screen. Closing the window runs the callback given
 * at construction.
 */
#include "updater/app/frm_auto_update.h"

#include "assets/built_in_picture.h"
#include <QAccessible>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>

// The pictures live in a static library: their registration must be asked for.
static void initUpdaterArt() {
    // Must stay outside any namespace: the macro declares the registration function where it is
    // used, and within mv::updater the name would not link.
    Q_INIT_RESOURCE(updater_art);
}

namespace mv::updater {

namespace {
const QSize kWindowSize(385, 150);
const QRect kProgressRect(30, 44, 325, 58);
const QPoint kBarTopLeft(30, 112);
const QColor kProgressBack(51, 102, 153);
const QPoint kTextAt(20, 20);

QFont percentFont() {
    QFont f;
    f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    f.setPointSizeF(14.25);
    return f;
}
} // namespace

ProgressPicture::ProgressPicture(QWidget* parent) : QWidget(parent) {
    // Qt does not clear the area before painting, so paintEvent has to cover every pixel; the
    // filled picture does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ProgressPicture::setBackColor(const QColor& color) {
    m_back = color;
    redraw();
}

void ProgressPicture::resizeEvent(QResizeEvent*) {
    redraw();
}

void ProgressPicture::drawPercent(int percent) {
    m_text = QString::number(percent) + QLatin1Char('%');
    // The figure is drawn, not written: a screen reader reads it from the description.
    setAccessibleDescription(m_text);
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
    redraw();
}

void ProgressPicture::redraw() {
    // The picture is held in device pixels: a 325x58 area at ratio 2 needs 650x116. It is
    // allocated again only when that size changes.
    const QSize pixels = size() * devicePixelRatioF();
    if (m_picture.size() != pixels) {
        m_picture = QImage(pixels, QImage::Format_RGB32);
        m_picture.setDevicePixelRatio(devicePixelRatioF());
    }
    m_picture.fill(m_back);
    // Until the first drawPercent there is no figure, just the back colour.
    if (m_text.isEmpty()) {
        update();
        return;
    }
    QPainter p(&m_picture);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(percentFont());
    p.setPen(QColor(255, 255, 0));
    // The position is the top-left of the text.
    p.drawText(kTextAt + QPoint(0, QFontMetrics(p.font()).ascent()), m_text);
    update();
}

void ProgressPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
}

frmAutoUpdate::frmAutoUpdate(std::function<void()> closed) : m_closed(std::move(closed)) {
    // Has to come before the ":/updater/" pictures are loaded below.
    initUpdaterArt();
    setObjectName(QStringLiteral("frmAutoUpdate"));
    setWindowTitle(QString::fromLatin1(update::kUpdaterName));
    // A tool window stays out of the task bar.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setFixedSize(kWindowSize);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    // Created first, so the later siblings stack above it.
    auto* back = new QLabel(this);
    back->setPixmap(assets::builtInPicture(QStringLiteral(":/updater/back.png")));
    back->setGeometry(rect());

    lblProgress = new ProgressPicture(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setGeometry(kProgressRect);
    lblProgress->setBackColor(kProgressBack);
    lblProgress->setAccessibleName(QStringLiteral("Kemajuan pembaruan"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    const QPixmap bar = assets::builtInPicture(QStringLiteral(":/updater/bar.png"));
    Image1->setPixmap(bar);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Starts one pixel wide. A bar 32 pixels high at ratio 2 gives a height of 16.
    Image1->setGeometry(QRect(
        kBarTopLeft, QSize(1, bar.isNull() ? 16 : bar.height() / qRound(bar.devicePixelRatio()))));

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmAutoUpdate::showPercent(int percent) {
    lblProgress->drawPercent(percent);
}

void frmAutoUpdate::setBarWidth(int pixels) {
    // The picture is not scaled, so a wider label uncovers more of it from the left. A width of 0
    // becomes 1.
    Image1->resize(std::clamp(pixels, 1, kBarFullWidth), Image1->height());
}

int frmAutoUpdate::barWidth() const {
    return Image1->width();
}

void frmAutoUpdate::setNoDropCursor(bool on) {
    // Qt stacks override cursors: a repeated "on" would need a second restore.
    if (on == m_cursorSet)
        return;
    m_cursorSet = on;
    if (on)
        QApplication::setOverrideCursor(Qt::ForbiddenCursor);
    else
        QApplication::restoreOverrideCursor();
}

void frmAutoUpdate::closeEvent(QCloseEvent* e) {
    e->accept();
    if (m_closed)
        m_closed();
}

} // namespace mv::updater
