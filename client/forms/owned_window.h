#pragma once

#include <QWidget>
#include <functional>

namespace mv::forms {

// A window the table window owns: made on its first opening, and announced then, so message
// boxes can find it among the windows in the order they were loaded.
template <typename Window> class OwnedWindow {
public:
    using Make = std::function<Window*()>;
    OwnedWindow(Make make, std::function<void(QWidget*)>& loaded)
        : m_make(std::move(make)), m_loaded(loaded) {}

    Window* get() {
        if (!m_window) {
            m_window = m_make();
            m_loaded(m_window);
        }
        return m_window;
    }
    Window* operator->() { return get(); }
    bool made() const { return m_window != nullptr; }

private:
    Make m_make;
    std::function<void(QWidget*)>& m_loaded;
    Window* m_window = nullptr;
};

} // namespace mv::forms
