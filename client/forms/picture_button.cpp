#include "client/forms/picture_button.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace mv::forms {

namespace {

// A drawn button is a push button to assistive tools, pressed as a click presses it.
class PictureButtonAccessible final : public QAccessibleWidget {
public:
    explicit PictureButtonAccessible(PictureButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {
        addControllingSignal(QStringLiteral("clicked()"));
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction() && widget()->isEnabled())
            emit static_cast<PictureButton*>(widget())->clicked();
    }
};

QAccessibleInterface* pictureButtonAccessible(const QString&, QObject* object) {
    if (auto* button = qobject_cast<PictureButton*>(object))
        return new PictureButtonAccessible(button);
    return nullptr;
}

} // namespace

PictureButton::PictureButton(std::vector<QPixmap> images, QWidget* parent)
    : QWidget(parent), m_images(std::move(images)) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(pictureButtonAccessible);
        return true;
    }();
    (void)factoryInstalled;
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

// An index outside the list is ignored, so m_index stays valid for painting; the same index again
// costs no repaint.
void PictureButton::showImage(int index) {
    if (index < 0 || index >= static_cast<int>(m_images.size()) || index == m_index)
        return;
    m_index = index;
    update();
}

void PictureButton::paintEvent(QPaintEvent*) {
    if (m_images.empty())
        return;
    QPainter p(this);
    // The image is stretched to the widget's whole area, whatever its own size.
    p.drawPixmap(rect(), m_images[static_cast<size_t>(m_index)]);
}

void PictureButton::mouseMoveEvent(QMouseEvent* e) {
    if (onHover)
        onHover();
    e->accept();
}

// The click counts on release inside the widget, so dragging off before letting go cancels it.
void PictureButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

void PictureButton::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(e);
}

void PictureButton::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    if (onFocusIn)
        onFocusIn();
}

void PictureButton::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    if (onFocusOut)
        onFocusOut();
}

} // namespace mv::forms
