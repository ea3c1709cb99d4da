/*
 * Runs a modal message box described by one integer of flags and turns Qt's answer back into the
 * shell's numbers. runMessageBox picks the kind of box: one that centres itself when there is an
 * owner, a plain one otherwise. Both go through runBox, which decodes the flags, fills in text,
 * icon and buttons, and blocks in exec() until the player answers.
 */
#include "client/forms/message_box.h"

#include "client/forms/window_placement.h"

#include "client/shell/dialogs.h"
#include "client/shell/message_box_rules.h"

#include <QMessageBox>
#include <QPointer>
#include <QShowEvent>

namespace mv::forms {

namespace {

// The most characters of text or title a box shows.
constexpr qsizetype kMaxBoxText = 1000;

// Moves itself over its owner as it is shown, once its final size is known.
class CentredBox final : public QMessageBox {
public:
    // The owner serves only for placement and is not passed on as the Qt parent, so the box, which
    // lives on the caller's stack, is never deleted by its owner.
    explicit CentredBox(QWidget* owner) : m_owner(owner) {}

protected:
    void showEvent(QShowEvent* e) override {
        QMessageBox::showEvent(e);
        // The guarded pointer turns null if the owner is destroyed before the box shows; the box
        // then keeps the position it has.
        if (const QWidget* owner = m_owner) {
            placeByFrame(this, owner, [owner](QSize frame) {
                return shell::centredBoxPosition(owner->frameGeometry(), frame);
            });
        }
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
    // Reached for None and for a value outside the enumeration.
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

// Maps Qt's button to the shell's answer. Anything unlisted counts as Cancel, so a caller never
// takes an unknown result for consent.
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
    // Must be plain text: with Qt's automatic detection, markup inside a message would be rendered
    // instead of shown as written.
    box.setTextFormat(Qt::PlainText);
    // A text from the server may be of any length; the box stays on the screen.
    box.setText(text.size() > kMaxBoxText ? text.left(kMaxBoxText) + QStringLiteral("...") : text);
    // The title is cut at the same limit but gets no dots. A text of 1200 characters becomes 1003,
    // the dots included; a title of 1200 becomes 1000.
    box.setWindowTitle(title.left(kMaxBoxText));
    box.setIcon(iconOf(style.icon));
    box.setStandardButtons(buttonsOf(style.buttons));
    box.setWindowModality(Qt::ApplicationModal);
    return answerOf(box.exec());
}

} // namespace

// Blocks in a nested event loop, so timers and other events still run, and may open further boxes,
// before this returns.
int runMessageBox(QWidget* owner, const QString& text, int flags, const QString& title) {
    if (!owner) {
        QMessageBox box;
        return runBox(box, text, flags, title);
    }
    CentredBox box(owner);
    return runBox(box, text, flags, title);
}

} // namespace mv::forms
