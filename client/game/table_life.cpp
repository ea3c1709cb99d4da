/*
 * Runs the table between rounds: seating the player, swapping the paying table for a demo when
 * there is no credit, and leaving. startGame() picks the side by the credit, and enableDemo() and
 * disableDemo() each bring the shared state, the window and the demo timer into line with it.
 * TableActive is false while the demo has the table. Two timers drive the rest, one stepping the
 * demo hand and one delaying the bonus notice. setParts() must come before startGame(), which
 * draws at once.
 */
#include "client/game/table_life.h"

#include "client/game/credit.h"
#include "client/text/ansi.h"
#include "client/text/number_format.h"
#include "protocol/requests.h"
#include "protocol/texts.h"

namespace mv::game {

namespace {
const char* const kBonusText = "Anda mendapatkan infiniti credit sebesar ";
const char* const kAskClose = "Apakah Anda yakin ingin menutup program ini ?";
const char* const kRoundOpen = "Logout tidak diperbolehkan, buka semua kartu terlebih dahulu";
} // namespace

TableLife::TableLife(TableState& state, Paytable& paytable, settings::PlayerOptions& options,
                     net::CommandSender& connection, shell::Dialogs& dialogs,
                     PlayerCommands& commands, RoundAnimator& animator, MusicQueue& music,
                     const std::string& userName, bool& resumeSeat, QObject* parent)
    : QObject(parent), s(state), m_paytable(paytable), m_options(options), m_conn(connection),
      m_dialogs(dialogs), m_commands(commands), m_anim(animator), m_music(music),
      m_userName(userName), m_resumeSeat(resumeSeat),
      m_demoAnimation(500, [this] { onDemoAnimationTick(); }),
      m_bonusNotice(2000, [this] { onBonusNoticeTick(); }) {}

void TableLife::setParts(TableWindowOps* window, TableScreen* screen) {
    m_window = window;
    m_screen = screen;
}

void TableLife::load() {
    s.advance(RoundEvent::Readied);
    m_options.ChatAutoShow = true;
    m_conn.startHeartbeat();
    m_music.load();
}

void TableLife::startGame() {
    s.AtTable = true;
    s.StageCardCount = {0, 3, 2, 1, 3};
    m_anim.setDealInterval(m_options.SpeedValue);
    m_options.CardStyle = m_options.buttons.picture == 0 ? 0 : 1;
    m_options.ChatAutoShow = m_options.buttons.chat == 0;
    const bool resumed = s.ResumeRound;
    InitPaytable(s, m_paytable, m_choice ? m_choice->chosenTable() : ChosenTable{}, m_resumeSeat);
    m_screen->DrawJackpotRows();
    s.advance(RoundEvent::Readied);
    if (s.Credit > 0)
        disableDemo();
    else
        enableDemo();
    // disableDemo() may just have turned ShowPrevBets on; a resumed round turns it off again
    // before the last redraw.
    if (resumed)
        s.ShowPrevBets = false;
    m_screen->RedrawTable();
}

// The bet column is drawn as zeros, which clears the bets.
void TableLife::clearBetsAndRedraw() {
    ClearBets(s);
    m_screen->clearAndRedraw();
}

void TableLife::disableDemo() {
    s.advance(RoundEvent::Readied);
    // Tested before PaytableBoosted is cleared below, or the bar would stay on the paytable.
    if (s.PaytableBoosted)
        m_window->hideHighlightBar();
    s.MaxBetBonusDone = false;
    if (s.Payout == PayoutPart::MaxBetBonus)
        s.Payout = PayoutPart::None;
    s.PaytableBoosted = false;
    m_window->setStarVisible(true);
    m_window->setJackpotIconVisible(false);
    s.SpinRow = 10;
    m_demoAnimation.stop();
    m_anim.stopBlink();
    s.TableActive = true;
    s.OpenAllCard = false;
    // The bets move to PrevStageBet before clearBetsAndRedraw() clears them: bets of 5, 10, 0, 0
    // become the previous bets while StageBet starts again from zero.
    for (size_t i = 1; i <= 4; ++i) {
        s.PrevStageBet[i] = s.StageBet[i];
        s.StageAnswered[i] = false;
    }
    s.PrevStage = s.Stage;
    s.Stage = 1;
    m_anim.NextCardSlot = 0;
    // Only a finished double-up is dropped; Staked and Won stay as they are.
    if (s.Double == DoublePhase::Settled)
        s.Double = DoublePhase::None;
    s.JackpotRowsLit = false;
    s.DoublePay = false;
    m_window->layoutCardBoxes();
    for (int i = 0; i < 7; ++i)
        m_window->setCardBoxVisible(i, false);
    m_window->setLogoVisible(true);
    s.ShowPrevBets = true;
    clearBetsAndRedraw();
}

void TableLife::enableDemo() {
    m_anim.stopBlink();
    s.ShowPrevBets = false;
    for (size_t i = 1; i <= 4; ++i)
        s.StageAnswered[i] = false;
    clearBetsAndRedraw();
    if (s.PaytableBoosted)
        m_window->hideHighlightBar();
    m_window->setStarVisible(true);
    s.MaxBetBonusDone = false;
    if (s.Payout == PayoutPart::MaxBetBonus)
        s.Payout = PayoutPart::None;
    s.JackpotRowsLit = false;
    s.DoublePay = false;
    // After the redraw above: coming from a round, it draws the bet column as zeros.
    s.advance(RoundEvent::Readied);
    DemoStep = 0;
    LogoTicks = 0;
    m_window->layoutCardBoxes();
    m_window->setJackpotIconVisible(false);
    s.SpinRow = 10;
    // The hand is loaded hidden; the timer's steps uncover it box by box.
    for (int i = 0; i < 7; ++i)
        m_window->setCardBox(i, kDemoHand[static_cast<size_t>(i)], 0, false);
    s.TableActive = false;
    m_demoAnimation.start();
}

void TableLife::halt() {
    m_demoAnimation.stop();
    m_bonusNotice.stop();
    DemoStep = 0;
    LogoTicks = 0;
}

// One turn takes 11 ticks, 5.5 seconds at 500 ms. Step 0 hides the cards and shows the logo, step
// 1 holds it for three ticks while LogoTicks goes 0, 1, 2, and steps 2 to 8 uncover boxes 0 to 6,
// since the box is DemoStep - 2. Step 8 counts up to 9 and so wraps to 0.
void TableLife::onDemoAnimationTick() {
    if (DemoStep == 0) {
        for (int i = 0; i < 7; ++i)
            m_window->setCardBoxVisible(i, false);
        m_window->setLogoVisible(true);
        LogoTicks = 0;
        m_screen->DrawJackpotRows();
        DemoStep = 1;
    } else if (DemoStep == 1) {
        if (LogoTicks < 2)
            ++LogoTicks;
        else
            DemoStep = 2;
    } else {
        m_window->setLogoVisible(false);
        m_window->setCardBoxVisible(DemoStep - 2, true);
        m_screen->DrawJackpotRows();
        if (++DemoStep == 9)
            DemoStep = 0;
    }
}

void TableLife::onBonusNoticeTick() {
    // The stop makes this a single notice, and it comes before the box so that no further tick
    // arrives while the player reads.
    m_bonusNotice.stop();
    m_dialogs.MsgBoxKu(QString::fromLatin1(kBonusText) +
                           text::groupedNumber(s.BonusCreditWon, text::Zero::Empty) +
                           QLatin1Char('c'),
                       shell::box::Information, QString());
    m_window->openBonusWindow();
}

void TableLife::SetCardStyle(int style) {
    if (!s.AtTable && !s.ResumeRound)
        return;
    if (!s.TableActive && s.AtTable && m_options.CardStyle != style) {
        // Stored before enableDemo(), which fills the boxes from the current style. Outside the
        // demo only the option changes here.
        m_options.CardStyle = style;
        enableDemo(); // the demo hand is dealt again from the other sheet
    }
    m_options.CardStyle = style;
}

void TableLife::mnGantung() {
    m_music.close();
    m_conn.endProgram();
}

void TableLife::mnTinggalMeja() {
    if (m_dialogs.MsgBoxKu(QString::fromLatin1(kAskClose), shell::box::YesNo | shell::box::Question,
                           QStringLiteral("Konfirmasi")) != shell::box::IdYes)
        return;
    if (s.Credit > 0) {
        m_dialogs.MsgBoxKu(QString::fromLatin1(protocol::texts::kCreditLeft), shell::box::Critical,
                           QStringLiteral("Error"));
        return;
    }
    // True from the first bet on, even before the round is asked of the server.
    if (s.roundStarted()) {
        m_dialogs.MsgBoxKu(QString::fromLatin1(kRoundOpen), shell::box::Critical,
                           QStringLiteral("Error"));
        return;
    }
    // Input stays locked until CoinOut() calls back. The leave request is sent from that callback,
    // whichever value it reports, so the coin-out comes first.
    s.InputLocked = true;
    m_commands.CoinOut([this](bool) {
        m_conn.SendToServer(protocol::encode(
            protocol::LeaveTableRequest{.table = s.TableNumber, .user = m_userName}));
        m_window->setHandCursor();
        s.InputLocked = false;
    });
}

} // namespace mv::game
