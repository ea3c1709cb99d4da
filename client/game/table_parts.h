#pragma once

#include <functional>
#include <string>

namespace mv::game {

// The card reveal and the payout, driven by the table window's timers. The round messages and
// the player's commands start them; this is all they need to know of them.
class RoundAnimation {
public:
    virtual ~RoundAnimation() = default;
    // Asks for the deal of a stage (waits for its cards, then deals).
    virtual void Draw_Card(int stage) = 0;
    // Deals a stage; with skipPrevBet nothing is asked of the server.
    virtual void Draw_Card_Real(int stage, bool skipPrevBet) = 0;
    // Runs then() once the running deal has stopped (at once when none runs).
    virtual void whenDealDone(std::function<void()> then) = 0;
    virtual void TransferMoney() = 0;
    virtual void resetTransfer() = 0;
    virtual bool transferRunning() const = 0; // the payout counts
    virtual bool pauseRunning() const = 0;    // the post-round pause
    virtual void startBlink() = 0;            // the winning row blinks
    virtual void startSpinRedraw() = 0;       // redraws while the bonus spin runs
    virtual int dealInterval() const = 0;     // ms per card
    virtual void setDealInterval(int ms) = 0;
};

// The table window as the game logic drives it.
class TableWindowOps {
public:
    virtual ~TableWindowOps() = default;
    // Hides the login window and shows the table window.
    virtual void showTableWindow() = 0;
    virtual void enableTableWindow() = 0;
    virtual void reloadSettings() = 0;
    virtual bool chatVisible() const = 0;
    virtual void bringChatToFront() = 0;
    virtual void setHandCursor() = 0;
    virtual void setLogoVisible(bool visible) = 0;
    virtual void setStarVisible(bool visible) = 0;
    virtual void setJackpotIconVisible(bool visible) = 0;
    // Card box slot (0..6) shows a sheet cell of the current card style at a brightness
    // (0 normal, -70 dimmed).
    virtual void setCardBox(int slot, int cell, int brightness, bool visible = true) = 0;
    virtual void setCardBoxVisible(int slot, bool visible) = 0;
    // Puts the card boxes back in their places for the zoom level (after a double-up).
    virtual void layoutCardBoxes() = 0;
    // Lays the seven card boxes out in a row for the double-up: the back in box 0, the
    // visible cards in boxes 1 to 6.
    virtual void layoutDoubleCards() = 0;
    // The guess ("BIG", "SMALL" or blanks) beside the hidden card of the double-up.
    virtual void showGuess(const std::string& guess) = 0;
    // The bonus spin starts: the highlight bar at home, the paytable redrawn, the jackpot icon
    // shown.
    virtual void startSpinDisplay() = 0;
    // The highlight bar of the spin leaves the paytable.
    virtual void hideHighlightBar() = 0;
    virtual void openBonusWindow() = 0;
    // The table waits for the player (the decision, a double-up guess).
    virtual void playerTurn() = 0;
};

// Starting the game at a seat, readying the table between rounds and the demo without
// credit.
class TableLifecycle {
public:
    virtual ~TableLifecycle() = default;
    virtual void startGame() = 0;
    virtual void enableDemo() = 0;
    virtual void disableDemo() = 0;
    virtual void stopDemo() = 0;
    // A notice of the bonus credit won, a moment after the result.
    virtual void startBonusNotice() = 0;
};

// The drawing routines of the table screen that the game logic calls.
class TableScreen {
public:
    virtual ~TableScreen() = default;
    virtual void RedrawTable() = 0;
    // Clears the window and redraws the whole screen into its persistent picture.
    virtual void clearAndRedraw() = 0;
    virtual void DrawStatusAndCredit() = 0;
    virtual void DrawStageBets() = 0;
    virtual void DrawCredit() = 0;
    virtual void DrawJackpotValue(int value, int row) = 0;
    virtual void DrawColokanBox(int value, bool blank) = 0;
    virtual void DrawRowWin(int row, int value) = 0;
    virtual void DrawWinRow(int row, bool off) = 0;
    virtual void DrawJPHighLite() = 0;
    // The jackpot rows of the paytable (names and amounts).
    virtual void DrawJackpotRows() = 0;
};

} // namespace mv::game
