#include "client/forms/guarded_line_edit.h"

#include "client/shell/ansi.h"

#include <QKeyEvent>
#include <QPointer>

namespace mv::forms {

GuardedLineEdit::GuardedLineEdit(const account::BoxRule& rule, platform::KeyInjector& injector,
                                 QWidget* parent)
    : QLineEdit(parent), m_rule(rule), m_injector(injector) {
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

void GuardedLineEdit::keyPressEvent(QKeyEvent* e) {
    if (locked()) {
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        emit enterPressed();
        return;
    }
    const QString text = e->text();
    if (text.size() != 1) {
        QLineEdit::keyPressEvent(e); // navigation and editing keys type nothing
        return;
    }
    const QChar c = text[0];
    // The box holds single-byte text only.
    if (c.unicode() >= 32 && !shell::isAnsi(text)) {
        e->accept();
        return;
    }
    const account::Typed t = account::filterTyped(m_rule, c.unicode());
    switch (t.verdict) {
    case account::Typed::Verdict::Drop:
    case account::Typed::Verdict::Enter: e->accept(); return;
    case account::Typed::Verdict::Replace:
        e->accept();
        insert(QString(QChar(t.ch)));
        return;
    case account::Typed::Verdict::Pass: QLineEdit::keyPressEvent(e); return;
    }
}

void GuardedLineEdit::inputMethodEvent(QInputMethodEvent* e) {
    if (locked()) {
        e->accept();
        return;
    }
    QLineEdit::inputMethodEvent(e);
}

} // namespace mv::forms
