#include "client/forms/guarded_line_edit.h"

#include "client/text/ansi.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace mv::forms {

GuardedLineEdit::GuardedLineEdit(const account::BoxRule& rule, platform::KeyInjector& injector,
                                 QWidget* parent)
    : QLineEdit(parent), m_rule(rule), m_injector(injector) {
    setAcceptDrops(false); // dropped text would bypass the limit
    connect(this, &QLineEdit::textChanged, this,
            [this] { account::DecoyKeys(*this, m_rule, m_injector); });
}

std::function<void()> GuardedLineEdit::unlocker() {
    QPointer<GuardedLineEdit> self(this);
    return [self] {
        if (self && self->m_locks > 0)
            --self->m_locks;
    };
}

qsizetype GuardedLineEdit::room() const {
    return std::max<qsizetype>(0, m_typedLimit - (text().size() - selectedText().size()));
}

void GuardedLineEdit::pasteWithinLimit() {
    // Pasted text is not filtered, only held to the limit; a box that takes no control keys
    // takes no paste either.
    if (!m_rule.controlKeys || !m_keysAccepted)
        return;
    const QString clip = QApplication::clipboard()->text();
    if (!clip.isEmpty() && room() > 0)
        insert(clip.left(room()));
}

QString GuardedLineEdit::filtered(const QString& text) const {
    QString out;
    for (QChar c : text) {
        if (!text::isAnsi(QString(c)))
            continue; // the box holds single-byte text only
        const account::Typed t = account::filterTyped(m_rule, c.unicode());
        if (t.verdict == account::Typed::Verdict::Pass)
            out += c;
        else if (t.verdict == account::Typed::Verdict::Replace)
            out += QChar(t.ch);
    }
    return out;
}

void GuardedLineEdit::keyPressEvent(QKeyEvent* e) {
    // Escape types nothing: it belongs to the window, which closes on it.
    if (e->key() == Qt::Key_Escape) {
        e->ignore();
        return;
    }
    if (locked() || !m_keysAccepted) {
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        emit enterPressed();
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        e->accept();
        pasteWithinLimit();
        return;
    }
    const QString text = e->text();
    // Editing and moving keys (Delete, Backspace, arrows, Home, ...) type nothing the filter
    // could judge.
    if (text.size() != 1 || e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QChar c = text[0];
    // The box holds single-byte text only.
    if (c.unicode() >= 32 && !text::isAnsi(text)) {
        e->accept();
        return;
    }
    const account::Typed t = account::filterTyped(m_rule, c.unicode());
    const bool printable = c.unicode() >= 32;
    switch (t.verdict) {
    case account::Typed::Verdict::Drop:
    case account::Typed::Verdict::Enter: e->accept(); return;
    case account::Typed::Verdict::Replace:
        e->accept();
        if (room() > 0)
            insert(QString(QChar(t.ch)));
        return;
    case account::Typed::Verdict::Pass:
        if (printable && room() == 0) {
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e);
        return;
    }
}

void GuardedLineEdit::inputMethodEvent(QInputMethodEvent* e) {
    if (locked() || !m_keysAccepted) {
        e->accept();
        return;
    }
    if (e->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    // Composed text (dead keys, compose, input methods) meets the same filter as typed keys.
    QInputMethodEvent composed(e->preeditString(), e->attributes());
    composed.setCommitString(filtered(e->commitString()).left(room()), e->replacementStart(),
                             e->replacementLength());
    QLineEdit::inputMethodEvent(&composed);
    e->accept();
}

void GuardedLineEdit::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = createStandardContextMenu();
    if (QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        disconnect(paste, &QAction::triggered, nullptr, nullptr);
        connect(paste, &QAction::triggered, this, [this] { pasteWithinLimit(); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

} // namespace mv::forms
