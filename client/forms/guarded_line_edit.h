#pragma once

#include "client/account/decoy_keys.h"
#include "client/account/input_filter.h"
#include "client/platform/key_injector.h"

#include <QLineEdit>

namespace mv::forms {

// A text box of an account window: filters typed characters by its rule, runs the decoy
// burst on every change of its text and ignores keys while the burst is delivered.
class GuardedLineEdit final : public QLineEdit, public account::LockableBox {
    Q_OBJECT
public:
    GuardedLineEdit(const account::BoxRule& rule, platform::KeyInjector& injector,
                    QWidget* parent = nullptr);

    bool locked() const { return m_locks > 0; }
    // A box that takes no keys discards every key and composed text, Enter included.
    void setKeysAccepted(bool accepted) { m_keysAccepted = accepted; }

    // The most characters the player can put in the box by typing, pasting or an input
    // method. Text the program sets is kept whole.
    void setTypedLimit(int limit) { m_typedLimit = limit; }
    int typedLimit() const { return m_typedLimit; }

    // account::LockableBox
    bool isEmpty() const override { return text().isEmpty(); }
    void lock() override { ++m_locks; }
    std::function<void()> unlocker() override;
    void* keyTarget() override { return static_cast<QObject*>(this); }

signals:
    // Enter or Return, as the key reaches the box.
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    // Characters that still fit under the typed limit, the selection being replaced.
    qsizetype room() const;
    void pasteWithinLimit();
    // The text as the character filter lets it into the box.
    QString filtered(const QString& text) const;

    account::BoxRule m_rule;
    platform::KeyInjector& m_injector;
    int m_locks = 0;
    bool m_keysAccepted = true;
    int m_typedLimit = 32767;
};

} // namespace mv::forms
