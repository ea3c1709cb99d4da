/*
 * Runs the bonus window: shows the bonus credit, asks the server to move it into the game balance
 * and opens the promotion page. open creates the window and requests the balance, BonusBalance
 * fills in the caption and enables the buttons, and transfer reads that caption back before it
 * sends its request. transfer also closes the window, so BonusTransferReply works on the session
 * and the host and needs no view. A null m_view means that no window is open.
 */
#include "client/bank/bonus.h"

#include "client/game/figures.h"
#include "client/text/ansi.h"
#include "client/text/number_format.h"
#include "protocol/replies.h"
#include "protocol/requests.h"

#include <QUrl>

namespace mv::bank {

QString buangKoma(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        if (c != QLatin1Char(',') && c != QLatin1Char('.'))
            out += c;
    }
    return out;
}

QString promotionPage(const QString& site) {
    QString base = site.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString page = base + QLatin1String(kPromotionPath);
    return desktop::isOpenableAddress(page) ? page : QString();
}

BonusController::BonusController(game::TableSession& table, net::CommandSender& connection,
                                 shell::Dialogs& dialogs)
    : m_session(table), m_conn(connection), m_dialogs(dialogs) {}

void BonusController::open() {
    if (m_view || !m_makeView)
        return; // the table is disabled while it is open
    m_view = m_makeView();
    m_host->setTableWindowEnabled(false);
    m_view->setWaitVisible(true);
    // The buttons stay off until BonusBalance has set a caption, because transfer takes the amount
    // from it.
    m_view->setButtonsEnabled(false);
    m_view->showOverTable();
    m_conn.SendToServer(protocol::encode(protocol::BonusBalanceRequest{}));
}

void BonusController::closed(BonusView* view) {
    // A late call for an earlier window must not enable the table under the current one.
    if (!view || view != m_view)
        return;
    m_view = nullptr;
    m_host->setTableWindowEnabled(true);
}

void BonusController::forget(BonusView* view) {
    if (view == m_view)
        m_view = nullptr;
}

void BonusController::BonusBalance(const protocol::Fields& f) {
    if (!m_view)
        return; // the window was closed before the balance came
    const auto reply = protocol::decode<protocol::BonusBalanceReply>(f);
    m_view->setWaitVisible(false);
    m_view->setBonusCaption(text::groupedText(reply.bonus, text::Zero::Digit));
    m_view->setButtonsEnabled(true);
}

void BonusController::transfer() {
    if (!m_view)
        return;
    const QString caption = m_view->bonusCaption();
    // The caption is grouped for reading, so "1.250.000" has to become "1250000" before it is
    // compared with 0.
    if (game::number(text::toAnsi(buangKoma(caption)).toStdString()) <= 0) {
        m_dialogs.MsgBoxKu(QStringLiteral("Infiniti credit = 0"), shell::box::Critical,
                           QStringLiteral("Error"));
        return;
    }
    BonusView* view = m_view;
    const int answer =
        m_dialogs.MsgBoxKu(QStringLiteral("Lakukan transfer sebesar ") + caption +
                               QStringLiteral("c ke credit game ?"),
                           shell::box::YesNo | shell::box::Question, QStringLiteral("Konfirmasi"));
    // The window may close, or another take its place, while the question is up; the saved pointer
    // shows whether it is still the one asked about.
    if (answer != shell::box::IdYes || m_view != view)
        return;
    m_conn.SendToServer(protocol::encode(protocol::BonusTransferRequest{}));
    view->closeWindow();
}

void BonusController::petunjuk() {
    const QString page = promotionPage(m_site);
    if (!page.isEmpty())
        desktop::ShellOpen(page, m_opener ? *m_opener : desktop::desktopUrlOpener());
}

void BonusController::BonusTransferReply(const protocol::Fields& f) {
    const auto reply = protocol::decode<protocol::BonusTransferReply>(f);
    if (reply.result == "1") {
        m_dialogs.MsgBoxKu(text::fromAnsi(reply.message) +
                               text::groupedText(reply.balance, text::Zero::Digit) +
                               QLatin1Char('c'),
                           shell::box::Information, QStringLiteral("Info"));
        m_session.setBalance(game::toField<int32_t>(game::number(reply.balance)));
        if (m_host)
            m_host->redrawTable();
    } else if (reply.result == "0") {
        m_dialogs.MsgBoxKu(text::fromAnsi(reply.message), shell::box::Critical,
                           QStringLiteral("Error"));
    }
}

} // namespace mv::bank
