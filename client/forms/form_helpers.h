#pragma once

#include "client/forms/window_placement.h"

#include <QBoxLayout>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace mv::forms {

// The letters of the windows' own texts.
inline QFont uiFont(int px, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// The grids' letters: narrow, so dates and amounts fit their columns.
inline QFont gridFont() {
    QFont f = uiFont(11);
    f.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    f.setStretch(QFont::Condensed);
    return f;
}

// Shows a window modeless and in front, centred over the window that owns it.
inline void showOverOwner(QWidget* window) {
    if (const QWidget* owner = window->parentWidget()) {
        placeByFrame(window, owner,
                     [owner](QSize frame) { return centredOver(owner->frameGeometry(), frame); });
    }
    window->show();
    window->raise();
    window->activateWindow();
}

// A password box: what is typed shows as bullets.
inline void maskPassword(QLineEdit* box) {
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
}

// Centres a window on its screen.
inline void centreOnScreen(QWidget* window) {
    if (const QScreen* screen = window->screen()) {
        const QRect area = screen->geometry();
        placeByFrame(window, window->parentWidget(),
                     [area](QSize frame) { return centredOver(area, frame); });
    }
}

// "Sedang proses": white bold on red, hidden until a request is under way.
inline QLabel* makeWaitLabel(QWidget* parent) {
    auto* l = new QLabel(QStringLiteral("Sedang proses"), parent);
    l->setFont(uiFont(12, true));
    l->setStyleSheet(QStringLiteral("background: rgb(255,0,0); color: white; padding: 2px 8px;"));
    l->setAlignment(Qt::AlignCenter);
    l->setVisible(false);
    return l;
}

// Shows a window centred on its screen, in front, with the focus in the box given.
inline void showCentredOnScreen(QWidget* window, QWidget* focus) {
    centreOnScreen(window);
    window->show();
    window->raise();
    window->activateWindow();
    focus->setFocus();
}

// A window's status line along its foot.
inline QLabel* makeStatusLine(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setMinimumHeight(22);
    l->setStyleSheet(QStringLiteral("border-top: 1px solid rgb(160,160,160); padding: 2px 4px;"));
    return l;
}

// The foot of a window that sends one request: "Sedang proses" on the left, OK and "Batal" on
// the right, the status line below; the data frame above them all.
struct RequestFoot {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QLabel* wait = nullptr;
    QLabel* status = nullptr;
    // Under way: OK and the data frame disabled, the wait label shown; and back.
    void setBusy(QWidget* frame, bool busy) const {
        ok->setEnabled(!busy);
        frame->setEnabled(!busy);
        wait->setVisible(busy);
    }
};
inline RequestFoot layOutRequestWindow(QWidget* window, QWidget* frame) {
    RequestFoot foot;
    foot.ok = new QPushButton(QStringLiteral("OK"), window);
    foot.cancel = new QPushButton(QStringLiteral("Batal"), window);
    for (QPushButton* b : {foot.ok, foot.cancel}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    }
    foot.wait = makeWaitLabel(window);
    foot.status = makeStatusLine(window);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(foot.wait);
    buttons->addStretch(1);
    buttons->addWidget(foot.ok);
    buttons->addWidget(foot.cancel);

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(10, 10, 10, 0);
    layout->setSpacing(8);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    layout->addWidget(foot.status);
    return foot;
}

} // namespace mv::forms
