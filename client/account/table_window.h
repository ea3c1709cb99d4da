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

    // While the connection is made again after a loss: the first call stops the game where it
    // stands and holds the player's input; each says which attempt comes.
    virtual void rejoinAttempt(int attempt) = 0;
    // Back in: the notice goes and the input comes back.
    virtual void rejoinEnded() = 0;
    // The table as at the start of the run, for the server's answers to fill in again.
    virtual void forgetSeat() = 0;
};

// Registration and password reset, opened from the login window.
class AccountWindows {
public:
    virtual ~AccountWindows() = default;
    virtual void openRegistration() = 0;
    virtual void openPasswordReset() = 0;
};

} // namespace mv::account
