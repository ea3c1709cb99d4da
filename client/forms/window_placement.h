#pragma once

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <utility>

namespace mv::forms {

// Where a window of the given size stands centred over another window's frame.
inline QPoint centredOver(const QRect& frame, const QSize& size) {
    return {frame.left() + (frame.width() - size.width()) / 2,
            frame.top() + (frame.height() - size.height()) / 2};
}

// Where a window stands, given the size of its frame (title bar and borders included).
using FramePlacement = std::function<QPoint(QSize frame)>;

namespace detail {
// Places a window once more when it is first painted, by then framed by the window manager,
// should the frame have turned out other than guessed.
class PlaceWhenFramed final : public QObject {
public:
    PlaceWhenFramed(QWidget* window, QSize guess, FramePlacement where)
        : QObject(window), m_guess(guess), m_where(std::move(where)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Paint && e->type() != QEvent::Hide)
            return false;
        auto* window = static_cast<QWidget*>(watched);
        window->removeEventFilter(this);
        const QSize frame = window->frameGeometry().size();
        if (e->type() == QEvent::Paint && frame != m_guess && frame != window->size())
            window->move(m_where(frame));
        deleteLater();
        return false;
    }

private:
    QSize m_guess;
    FramePlacement m_where;
};
} // namespace detail

// Moves a window to where it stands by its frame, as a window moves by its frame. Before the
// window manager has framed it, its frame is taken to be like the other window's; when that
// guess is off, the window is placed again as soon as it is framed.
inline void placeByFrame(QWidget* window, const QWidget* like, const FramePlacement& where) {
    QSize frame = window->frameGeometry().size();
    const bool framed = frame != window->size();
    if (!framed && like)
        frame += like->frameGeometry().size() - like->size();
    window->move(where(frame));
    if (!framed)
        new detail::PlaceWhenFramed(window, frame, where);
}

} // namespace mv::forms
