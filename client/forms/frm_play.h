#pragma once

#include "client/account/account_state.h"
#include "client/account/table_window.h"
#include "client/bank/bank.h"
#include "client/forms/frm_about.h"
#include "client/forms/frm_keyboard.h"
#include "client/forms/frm_options.h"
#include "client/forms/frm_pengumuman.h"
#include "client/forms/frm_rumus.h"
#include "client/forms/owned_window.h"
#include "client/forms/table_canvas.h"
#include "client/forms/table_window_actions.h"
#include "client/forms/ticker_strip.h"
#include "client/game/table_game.h"
#include "client/help/help_screens.h"
#include "client/history/history.h"
#include "client/lobby/lobby.h"
#include "client/render/geometry.h"
#include "client/render/marquee.h"
#include "client/render/sprites.h"
#include "client/render/table_renderer.h"
#include "client/settings/player_options.h"
#include "client/shell/dialogs.h"

#include <QAction>
#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <functional>
#include <string_view>

namespace mv::forms {

// The table window: the drawn table, its menus and the windows it owns. The drawing itself is
// the renderer's, the rules the game's; this window places them and passes the player's input.
class frmPlay final : public QMainWindow,
                      public game::TableWindowOps,
                      public game::TableInput,
                      public lobby::LobbyHost,
                      public bank::BankHost,
                      public account::TableWindow,
                      public render::MarqueeView {
    Q_OBJECT
public:
    frmPlay(game::TableSession& session, game::Paytable& paytable, settings::PlayerOptions& options,
            account::AccountState& account, game::TableGame& game, shell::Dialogs& dialogs,
            QWidget* parent = nullptr);
    ~frmPlay() override;

    // What outside the table window it drives; nothing until it is given.
    void setActions(TableWindowActions* actions) { m_actions = actions ? actions : &m_noActions; }
    QString settingsPath = settings::settingsDatPath();

    // A menu command by its name ("mnPilihMeja", "mnuz1x", ...), and a menu ("mnuPilihMeja").
    QAction* command(std::string_view name) const;
    QMenu* menu(std::string_view name) const;

    frmOptions* options() { return m_options.get(); }
    frmPengumuman* pengumuman() { return m_pengumuman.get(); }
    frmKeyBoard* keyBoard() { return m_keyBoard.get(); }
    frmRumus* rumus() { return m_rumus.get(); }
    frmAbout* about() { return m_about.get(); }
    bool alertPending() const { return m_alerted; }
    int alertsAsked() const { return m_alertsAsked; }

    render::TableRenderer& renderer() { return m_renderer; }
    const render::Geometry& geometry() const { return m_g; }
    const TableCanvas& canvas() const { return *m_canvas; }
    const render::SpriteSet& sprites() const { return m_sprites; }

    // The table window's load (sheets, zoom level 2, the game's load steps), run once.
    void loadTable();
    // The zoom menu commands; levels 2, 3 and 4.
    void changeZoom(int level);
    void ApplyZoom(int level);
    void Relayout();
    render::Marquee& marquee() { return m_marquee; }
    TickerStrip& tickerStrip() { return *picScroll; }

    // A click or a pointer move at a point of the drawn table.
    void pointerAt(QPoint p);
    void clickAt(QPoint p, Qt::MouseButton button);

    // game::TableWindowOps
    void showTableWindow() override;
    void enableTableWindow() override { setTablePartsEnabled(true); }
    void reloadSettings() override { m_actions->loadSettings(); }
    bool chatVisible() const override { return m_actions->chatOpen(); }
    void bringChatToFront() override { m_actions->chatToFront(); }
    void setHandCursor() override;
    void setLogoVisible(bool visible) override;
    void setStarVisible(bool visible) override;
    void setJackpotIconVisible(bool visible) override;
    void setCardBox(int slot, int cell, int brightness, bool visible) override;
    void setCardBoxVisible(int slot, bool visible) override;
    void layoutCardBoxes() override;
    void layoutDoubleCards() override;
    void showGuess(const std::string& guess) override;
    void startSpinDisplay() override;
    void hideHighlightBar() override;
    void openBonusWindow() override { m_actions->openBonus(); }
    void playerTurn() override;

    // game::TableInput
    bool tableEnabled() const override { return m_tableEnabled; }
    void disableTable() override { setTablePartsEnabled(false); }
    void toggleTickerStrip() override;

    // shell::TableHold, lobby::LobbyHost and bank::BankHost
    void setTableWindowEnabled(bool enabled) override;
    void redrawTable() override { m_renderer.RedrawTable(); }
    void setPilihMejaEnabled(bool enabled) override;
    void setTableCursor() override { setHandCursor(); }
    void startGame() override { m_game.life.startGame(); }

    // account::TableWindow
    void setZoomLevel(int level) override { m_g.ZoomLevel = level; }
    void loadSettingsAndShow() override;
    void enablePilihMeja() override;
    void showAnnouncement() override;
    void rejoinAttempt(int attempt) override;
    void rejoinEnded() override;
    void forgetSeat() override;
    // What the strip (or the caption) says while the connection is made again; empty otherwise.
    const QString& connectionNotice() const { return m_connectionNotice; }

    // render::MarqueeView
    void showStripText(const QString& text) override;
    void setCaption(const QString& caption) override;
    int zoomLevel() const override { return m_g.ZoomLevel; }
    int innerWidth() const override { return m_g.canvas.width(); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    struct MenuItem;
    static const MenuItem kMenu[];
    void buildMenus();
    QMenuBar* menus() const;
    mutable bool m_menusBuilt = false;
    void checkZoomItem(int level);

    // The menu commands that open windows or change the view.
    void pilihMeja();
    void zoomMedium() { changeZoom(2); }
    void zoomLarge() { changeZoom(3); }
    void zoomFull() { changeZoom(4); }
    void openOptions();
    void bankTarik() { m_actions->openBank(bank::BankKind::Withdrawal); }
    void bankTeman() { m_actions->openBank(bank::BankKind::Transfer); }
    void creditPoin() { m_actions->openBonus(); }
    void histori() { m_actions->openHistory(); }
    void gantiPass() { m_actions->openPassword(); }
    void regisTeman() { m_actions->openRegisterFriend(); }
    void helpDesk() { m_actions->openChat(); }
    void helpKeyb();
    void rumusBacaKartu();
    void helpAbout();
    void gantung() { m_game.life.mnGantung(); }
    void tinggalMeja() { m_game.life.mnTinggalMeja(); }

    // A help window placed by the table window's frame and its own.
    void openHelp(QDialog* window, help::HelpPlacement placement);
    // A window over the table: the table waits, disabled, until it closes.
    void openOwned(QDialog* window, bool centreOverTable);
    // The switch behind every enabling and disabling of the table; takes no focus.
    void setTablePartsEnabled(bool enabled);

    void updateCursor(QPoint p);

    const game::TableState& s;
    NoTableWindowActions m_noActions;
    TableWindowActions* m_actions = &m_noActions;
    // The owned windows report their first opening through this.
    std::function<void(QWidget*)> m_windowLoaded = [this](QWidget* w) {
        m_actions->windowLoaded(w);
    };
    game::Paytable& m_paytable;
    settings::PlayerOptions& m_playerOptions;
    account::AccountState& m_account;
    game::TableGame& m_game;
    shell::Dialogs& m_dialogs;

    TableCanvas* m_canvas = nullptr;
    TickerStrip* picScroll = nullptr;
    bool m_tableEnabled = true;
    render::Geometry m_g;
    render::SpriteSet m_sprites;
    render::TableRenderer m_renderer;
    class CanvasHost; // what the drawing asks of the window
    std::unique_ptr<CanvasHost> m_rendererHost;
    render::Marquee m_marquee;
    QCursor m_hand;
    bool m_loaded = false;
    QPoint m_lastPointer;
    OwnedWindow<frmOptions> m_options;
    OwnedWindow<frmPengumuman> m_pengumuman;
    OwnedWindow<frmKeyBoard> m_keyBoard;
    OwnedWindow<frmRumus> m_rumus;
    OwnedWindow<frmAbout> m_about;
    bool m_alerted = false;
    QString m_connectionNotice;
    int m_alertsAsked = 0;
};

} // namespace mv::forms
