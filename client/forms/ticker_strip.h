#pragma once

#include <QString>
#include <QWidget>

namespace mv::forms {

// The marquee strip at the top of the table window: white bold text at its top left on the
// strip's blue.
class TickerStrip final : public QWidget {
public:
    explicit TickerStrip(QWidget* parent);

    // Clears the strip and prints text: one repaint.
    void setText(const QString& text);
    const QString& text() const { return m_text; }
    // The size of the zoom level, in points.
    void setPointSize(int points);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_text;
};

} // namespace mv::forms
