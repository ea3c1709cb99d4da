#include "client/forms/qt_dialogs.h"

#include "client/shell/message_box_rules.h"

#include <QApplication>
#include <QMessageBox>
#include <QShowEvent>

namespace mv::forms {

namespace {

// Moves itself over its owner as it is shown, once its final size is known.
class CentredBox final : public QMessageBox {
public:
    explicit CentredBox(QWidget* owner) : m_owner(owner) {}

protected:
    void showEvent(QShowEvent* e) override {
        QMessageBox::showEvent(e);
        if (m_owner)
            move(shell::centredBoxPosition(m_owner->frameGeometry(), frameGeometry().size()));
    }

private:
    QPointer<QWidget> m_owner;
};

QMessageBox::Icon iconOf(shell::BoxIcon icon) {
    switch (icon) {
    case shell::BoxIcon::Critical: return QMessageBox::Critical;
    case shell::BoxIcon::Question: return QMessageBox::Question;
    case shell::BoxIcon::Exclamation: return QMessageBox::Warning;
    case shell::BoxIcon::Information: return QMessageBox::Information;
    case shell::BoxIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons buttonsOf(shell::BoxButtons b) {
    switch (b) {
    case shell::BoxButtons::Ok: return QMessageBox::Ok;
    case shell::BoxButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case shell::BoxButtons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case shell::BoxButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case shell::BoxButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case shell::BoxButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

int answerOf(int button) {
    switch (button) {
    case QMessageBox::Ok: return shell::box::IdOk;
    case QMessageBox::Cancel: return shell::box::IdCancel;
    case QMessageBox::Abort: return shell::box::IdAbort;
    case QMessageBox::Retry: return shell::box::IdRetry;
    case QMessageBox::Ignore: return shell::box::IdIgnore;
    case QMessageBox::Yes: return shell::box::IdYes;
    case QMessageBox::No: return shell::box::IdNo;
    default: return shell::box::IdCancel;
    }
}

int runBox(QMessageBox& box, const QString& text, int flags, const QString& title) {
    const shell::BoxStyle style = shell::decodeBoxFlags(flags);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowTitle(title);
    box.setIcon(iconOf(style.icon));
    box.setStandardButtons(buttonsOf(style.buttons));
    box.setWindowModality(Qt::ApplicationModal);
    return answerOf(box.exec());
}

} // namespace

QtDialogs::QtDialogs(const WindowRegistry& windows, std::function<QWidget*()> tableWindow)
    : m_windows(windows), m_tableWindow(std::move(tableWindow)) {}

int QtDialogs::MsgBoxKu(const QString& text, int flags, const QString& title) {
    const QList<QWidget*> windows = m_windows.windowsInLoadOrder();
    std::vector<shell::WindowInfo> info;
    info.reserve(static_cast<size_t>(windows.size()));
    for (QWidget* w : windows)
        info.push_back({w->objectName(), w->isVisible()});
    const int index = shell::chooseBoxOwner(info);
    QWidget* table = m_tableWindow ? m_tableWindow() : nullptr;
    QWidget* owner = index >= 0 ? windows[index] : table;
    if (table) {
        // The table window comes back from the task bar and stays behind the box's owner.
        if (table->windowState() & Qt::WindowMinimized)
            table->setWindowState(table->windowState() & ~Qt::WindowMinimized);
        if (table->isVisible())
            table->lower();
    }
    CentredBox box(owner);
    return runBox(box, text, flags, shell::boxTitle(title));
}

void QtDialogs::systemBox(const QString& text, int flags) {
    QMessageBox box;
    runBox(box, text, flags, QString::fromLatin1(shell::kProductName));
}

} // namespace mv::forms
