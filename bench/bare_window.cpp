// The baseline of the start-up benchmark: the least a Qt Widgets program shows.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setCentralWidget(new QLabel(QStringLiteral("Mirelvanta")));
    window.resize(354, 184);
    window.show();
    return QApplication::exec();
}
