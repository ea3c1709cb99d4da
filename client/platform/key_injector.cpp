/*
 * Turns characters into virtual keys and virtual keys into posted Qt key events. A press passes
 * through the tables of virtual_keys for its Qt key and text, then waits in the event queue. A
 * follow-up call goes into the same queue, which is how it comes after the keys.
 */
#include "client/platform/key_injector.h"

#include "client/platform/virtual_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace mv::platform {

int virtualKeyForChar(int c) {
    // Letters use their upper-case code: 'a' is 97, which as a virtual key would be Numpad1.
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 'A';
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ')
        return c;
    switch (c) {
    case '!': return '1';
    case '@': return '2';
    case '#': return '3';
    case '$': return '4';
    case '%': return '5';
    case '^': return '6';
    case '&': return '7';
    case '*': return '8';
    case '(': return '9';
    case ')': return '0';
    case ';':
    case ':': return vk::Oem1;
    case '=':
    case '+': return vk::OemPlus;
    case ',':
    case '<': return vk::OemComma;
    case '-':
    case '_': return vk::OemMinus;
    case '.':
    case '>': return vk::OemPeriod;
    case '/':
    case '?': return vk::Oem2;
    case '`':
    case '~': return vk::Oem3;
    case '[':
    case '{': return vk::Oem4;
    case '\\':
    case '|': return vk::Oem5;
    case ']':
    case '}': return vk::Oem6;
    case '\'':
    case '"': return vk::Oem7;
    default: return 0;
    }
}

namespace {

// Posted events are delivered in the order they were posted, so a call queued after the
// keys runs once they have all arrived.
class PostingInjector final : public KeyInjector {
public:
    void keyDown(void* target, int virtualKey) override {
        // The pointer must have been a QObject* when it became void*, because this cast cannot
        // adjust for another base class.
        auto* receiver = static_cast<QObject*>(target);
        if (!receiver)
            return;
        const int key = qtKeyForVirtualKey(virtualKey);
        // No Shift is carried: a key found for '!' is '1' and types "1", and the key 'A' types
        // "a".
        const QString text = textForVirtualKey(virtualKey);
        // The queue takes ownership of the event and deletes it after delivery.
        QCoreApplication::postEvent(receiver,
                                    new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    }
    void afterDelivery(std::function<void()> then) override {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(then),
                                  Qt::QueuedConnection);
    }
};

} // namespace

KeyInjector& systemKeyInjector() {
    static PostingInjector injector;
    return injector;
}

} // namespace mv::platform
