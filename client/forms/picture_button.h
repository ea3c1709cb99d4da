#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <vector>

namespace mv::forms {

// A button drawn from a small store of images; the window decides which one shows.
class PictureButton final : public QWidget {
    Q_OBJECT
public:
    PictureButton(std::vector<QPixmap> images, QWidget* parent = nullptr);

    void showImage(int index);
    int image() const { return m_index; }

    std::function<void()> onHover;
    std::function<void()> onFocusIn;
    std::function<void()> onFocusOut;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    std::vector<QPixmap> m_images;
    int m_index = 0;
};

} // namespace mv::forms
