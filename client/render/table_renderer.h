#pragma once

#include "client/game/paytable.h"
#include "client/game/table_parts.h"
#include "client/game/table_state.h"
#include "client/render/geometry.h"
#include "client/render/sprites.h"

#include <QImage>
#include <QRect>
#include <functional>
#include <string>
#include <string_view>

namespace mv::render {

// What the drawing asks of the table window besides the state. Without a window the logo
// shows, no pause runs and nothing is told.
class RendererHost {
public:
    virtual ~RendererHost() = default;
    virtual bool logoVisible() const { return true; }
    virtual bool pauseRunning() const { return false; }
    virtual QRect hiddenCardBox() const { return QRect(); } // box 0 of the double-up
    virtual void moveHighlight(int /*top*/) {}
    virtual void painted(const QRect& /*area*/) {}
};

// Paints the table screen from the table state into the window's persistent picture with the
// sprite sheets. Every figure is sprite text; a blank glyph is solid black, so redrawing a
// figure erases the one below it.
class TableRenderer final : public game::TableScreen {
public:
    TableRenderer(game::TableState& state, game::Paytable& paytable, std::string& userName);

    void setSprites(const SpriteSet* sprites) { m_sprites = sprites; }
    void setGeometry(const Geometry& g) { m_g = g; }
    const Geometry& geometry() const { return m_g; }
    void setCanvas(QImage* canvas) { m_canvas = canvas; }
    void setHost(RendererHost* host) { m_host = host ? host : &m_noHost; }

    void DrawSpriteText(std::string_view text, int x, int y, int sheet, bool narrow = false,
                        bool wide = false);
    int pitch(bool narrow, bool wide) const;

    // game::TableScreen
    void RedrawTable() override;
    void clearAndRedraw() override;
    void DrawStatusAndCredit() override;
    void DrawStageBets() override;
    void DrawCredit() override;
    void DrawJackpotValue(int value, int row) override;
    void DrawColokanBox(int value, bool blank) override;
    void DrawRowWin(int row, int value) override;
    void DrawWinRow(int row, bool off) override;
    void DrawJPHighLite() override;
    void DrawJackpotRows() override;

    void DrawLeftPanel();
    void DrawStatusLine();
    void DrawColokanLine();
    void DrawPayNamesTop(bool force);
    void DrawPayNamesBottom(bool force);
    void DrawJackpotNames();
    void DrawJackpotMarkers();
    void DrawPayAmounts(bool force);
    void clear();

    bool PlainNamesDrawn = false;

private:
    void drawBeforeSeat();
    int totalForPaytable() const;
    int jackpotX() const;
    // The stage bets without the pay column they change (callers draw that once).
    void drawStageBetColumn();
    void drawStageBetCell(int stage);
    int stageBetY(int stage) const { return m_g.OriginY + (3 + stage) * m_g.RowHeight; }

    game::TableState& s;
    game::Paytable& m_paytable;
    std::string& m_userName;
    const SpriteSet* m_sprites = nullptr;
    QImage* m_canvas = nullptr;
    Geometry m_g;
    RendererHost m_noHost;
    RendererHost* m_host = &m_noHost;
};

// A number right-aligned in n characters (blanks in front); longer numbers stay whole.
std::string rightAligned(long long value, int n);
std::string rightAligned(std::string_view text, int n);

} // namespace mv::render
