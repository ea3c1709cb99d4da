#pragma once

namespace mv::account {

// The table window as the login hands over to it.
class TableWindow {
public:
    virtual ~TableWindow() = default;
    virtual void setZoomLevel(int level) = 0;
    // Reads the player's options and shows the table window (which starts the heartbeat).
    virtual void loadSettingsAndShow() = 0;
    virtual void enablePilihMeja() = 0;
    virtual void showAnnouncement() = 0;
    virtual bool chatVisible() const = 0;
    virtual void bringChatToFront() = 0;
};

// Registration and password reset, opened from the login window.
class AccountWindows {
public:
    virtual ~AccountWindows() = default;
    virtual void openRegistration() = 0;
    virtual void openPasswordReset() = 0;
};

} // namespace mv::account
