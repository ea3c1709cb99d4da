#pragma once

#include "client/account/account_state.h"
#include "client/account/table_window.h"
#include "client/forms/frm_options.h"
#include "client/forms/frm_pengumuman.h"
#include "client/game/table_game.h"
#include "client/lobby/lobby.h"
#include "client/render/geometry.h"
#include "client/render/sprites.h"
#include "client/render/table_renderer.h"
#include "client/shell/dialogs.h"
#include "client/shell/player_options.h"

#include <QAction>
#include <QCursor>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QRegion>
#include <QTimer>
#include <array>
#include <functional>

namespace mv::forms {

class frmPlay;

// The drawn table: the persistent picture, and over it the logo, the card boxes in box order,
// the star, the jackpot icon and the highlight bar. Painting only reads state.
class TableCanvas final : public QWidget {
public:
    explicit TableCanvas(frmPlay& table);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    frmPlay& m_table;
};

// The table window.
class frmPlay final : public QMainWindow,
                      public game::TableWindowOps,
                      public game::TableInput,
                      public lobby::LobbyHost,
                      public account::TableWindow {
    Q_OBJECT
public:
    frmPlay(game::TableState& state, game::Paytable& paytable, shell::PlayerOptions& options,
            account::AccountState& account, game::TableGame& game, shell::Dialogs& dialogs,
            QWidget* parent = nullptr);

    // Things outside the table window that it drives.
    std::function<void()> hideLogin = [] {};
    std::function<void()> loadSettings = [] {};
    std::function<bool()> chatOpen = [] { return false; };
    std::function<void(const std::string& tableClass)> openLobby = [](const std::string&) {};
    std::function<std::string()> tableClass = [] { return std::string(); };
    // A window the table owns has been made (on its first opening).
    std::function<void(QWidget*)> windowLoaded = [](QWidget*) {};
    QString settingsPath = shell::settingsDatPath();

    // The menu commands.
    QAction* mnGantung = nullptr;
    QAction* mnTinggalMeja = nullptr;
    QMenu* mnuPilihMeja = nullptr;
    QAction* mnPilihMeja = nullptr;
    QAction* mnuz2x = nullptr;
    QAction* mnuz1x = nullptr;
    QAction* mnuz3x = nullptr;
    QAction* mnPengumuman = nullptr;
    QAction* mnBankTarik = nullptr;
    QAction* mnBankTeman = nullptr;
    QAction* mnCreditPoin = nullptr;
    QAction* mnHistori = nullptr;
    QAction* mnPilihan = nullptr;
    QAction* mnGantiPass = nullptr;
    QAction* mnRegisTeman = nullptr;
    QAction* mnuHelpDesk = nullptr;
    QAction* mnuHelpKeyb = nullptr;
    QAction* mnRumus = nullptr;
    QAction* mnuHelpAbout = nullptr;

    frmOptions* options();
    frmPengumuman* pengumuman();
    bool alertPending() const { return m_alerted; }
    int alertsAsked() const { return m_alertsAsked; }

    render::TableRenderer& renderer() { return m_renderer; }
    const render::Geometry& geometry() const { return m_g; }
    const QImage& picture() const { return m_picture; }
    const render::SpriteSet& sprites() const { return m_sprites; }

    // The table window's load (sheets, zoom level 2, the game's load steps), run once.
    void loadTable();
    // The zoom menu commands; levels 2, 3 and 4.
    void changeZoom(int level);
    void ApplyZoom(int level);
    void Relayout();
    int zoomLevel() const { return m_g.ZoomLevel; }

    struct CardBox {
        int cell = -1;
        int brightness = 0;
        bool visible = false;
        QRect rect;
        QPixmap shown; // pure green made transparent
    };
    const std::array<CardBox, 7>& cardBoxes() const { return m_boxes; }
    bool logoVisible() const { return m_logoVisible; }
    bool starVisible() const { return m_starVisible; }
    bool jackpotIconVisible() const { return m_jackpotIconVisible; }
    bool highlightVisible() const { return m_highlightVisible; }
    QRect highlightRect() const { return m_highlight; }

    // Marks part of the canvas to be shown again; what is marked is painted once per frame.
    void markDirty(const QRect& r);
    void flushRepaint();

    // A click or a pointer move at a point of the drawn table.
    void pointerAt(QPoint p);
    void clickAt(QPoint p, Qt::MouseButton button);

    // game::TableWindowOps
    void showTableWindow() override;
    void enableTableWindow() override { setTablePartsEnabled(true); }
    void reloadSettings() override { loadSettings(); }
    bool chatVisible() const override { return chatOpen(); }
    void bringChatToFront() override {}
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
    void openBonusWindow() override {}
    void closeMusic() override {}
    void playerTurn() override;

    // game::TableInput
    bool tableEnabled() const override { return m_tableEnabled; }
    void disableTable() override { setTablePartsEnabled(false); }
    void toggleTickerStrip() override;

    // lobby::LobbyHost
    void setTableWindowEnabled(bool enabled) override;
    void setPilihMejaEnabled(bool enabled) override { mnuPilihMeja->setEnabled(enabled); }
    void setTableCursor() override { setHandCursor(); }
    void startGame() override { m_game.life.startGame(); }

    // account::TableWindow
    void setZoomLevel(int level) override { m_g.ZoomLevel = level; }
    void loadSettingsAndShow() override;
    void enablePilihMeja() override { mnPilihMeja->setEnabled(true); }
    void showAnnouncement() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    friend class TableCanvas;
    const render::SpriteSheet& cardSheet() const;
    void refreshBox(int slot);
    void updateCursor(QPoint p);
    void buildMenus();
    void checkZoomItem(int level);
    void openOwned(QDialog* window, bool centreOverTable);

    game::TableState& s;
    game::Paytable& m_paytable;
    shell::PlayerOptions& m_playerOptions;
    account::AccountState& m_account;
    game::TableGame& m_game;
    shell::Dialogs& m_dialogs;

    // The switch behind every enabling and disabling of the table; takes no focus.
    void setTablePartsEnabled(bool enabled);

    TableCanvas* m_canvas = nullptr;
    bool m_tableEnabled = true;
    QWidget* picScroll = nullptr;
    render::Geometry m_g;
    render::SpriteSet m_sprites;
    render::TableRenderer m_renderer;
    QImage m_picture; // the persistent picture
    std::array<CardBox, 7> m_boxes;
    QPixmap m_logo, m_star, m_jackpotIcon, m_highlightImage;
    QCursor m_hand;
    bool m_loaded = false;
    bool m_logoVisible = true;
    bool m_starVisible = true;
    bool m_jackpotIconVisible = false;
    bool m_highlightVisible = false;
    QRect m_highlight;
    QRegion m_dirty;
    QTimer m_frame;
    QPoint m_lastPointer;
    frmOptions* m_options = nullptr;
    frmPengumuman* m_pengumuman = nullptr;
    bool m_alerted = false;
    int m_alertsAsked = 0;
};

} // namespace mv::forms
