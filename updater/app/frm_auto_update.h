#pragma once

#include "updater/core/auto_update.h"

#include <QImage>
#include <QWidget>

class QLabel;

namespace mv::updater {

// The percentage area: a picture that keeps what was drawn on it.
class ProgressPicture final : public QWidget {
public:
    explicit ProgressPicture(QWidget* parent);
    void setBackColor(const QColor& color);
    void drawPercent(int percent);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void redraw();

    QImage m_picture;
    QColor m_back = Qt::black;
    QString m_text;
};

// The updater's window: borderless, black, centred, with the percentage and the bar.
class frmAutoUpdate final : public QWidget, public UpdateView {
public:
    explicit frmAutoUpdate(std::function<void()> closed);

    void showPercent(int percent) override;
    void setBarWidth(int pixels) override;
    void setNoDropCursor(bool on) override;

    // For tests and screenshots.
    QString percentText() const { return lblProgress->text(); }
    int barWidth() const;

    ProgressPicture* lblProgress;
    QLabel* Image1;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    std::function<void()> m_closed;
    bool m_cursorSet = false;
};

} // namespace mv::updater
