#pragma once

#include "client/bank/bank.h"
#include "client/desktop/shell_open.h"
#include "client/game/table_session.h"
#include "client/net/command_sender.h"
#include "client/net/inbound.h"
#include "client/shell/dialogs.h"

#include <QString>
#include <functional>

namespace mv::bank {

inline constexpr const char* kBonusCaption = "Transfer Infiniti Credit";
inline constexpr const char* kPromotionPath = "/promosi/infinitipoin";

// The bonus window's controls as the bonus logic drives them.
class BonusView {
public:
    virtual ~BonusView() = default;
    virtual void showOverTable() = 0;
    virtual void closeWindow() = 0;
    virtual void setWaitVisible(bool visible) = 0;
    virtual void setButtonsEnabled(bool enabled) = 0;
    virtual void setBonusCaption(const QString& text) = 0;
    virtual QString bonusCaption() const = 0;
};

// The caption's text without its group separators ("1,250,000" or "1.250.000" -> "1250000").
QString buangKoma(const QString& s);

// The promotion page under the operator's site ("https://host" + the fixed path); empty when
// the site is not an http(s) address.
QString promotionPage(const QString& site);

// The bonus credit: shown, and moved into the balance in one step.
class BonusController final : public net::BonusInbound {
public:
    BonusController(game::TableSession& table, net::CommandSender& connection,
                    shell::Dialogs& dialogs);

    // Each opening makes a new window.
    void setViewFactory(std::function<BonusView*()> make) { m_makeView = std::move(make); }
    void setHost(BankHost* host) { m_host = host; }
    void setPromotionSite(const QString& site) { m_site = site; }
    void setUrlOpener(desktop::UrlOpener* opener) { m_opener = opener; }

    // The Bank menu, the star and the bonus notice.
    void open();
    void transfer(); // the Transfer button
    void petunjuk(); // the Petunjuk button: the promotion page
    void closed(BonusView* view);
    void forget(BonusView* view);
    bool windowOpen() const { return m_view != nullptr; }

    // net::BonusInbound
    void BonusTransferReply(const protocol::Fields& f) override;
    void BonusBalance(const protocol::Fields& f) override;

private:
    game::TableSession& m_session;
    net::CommandSender& m_conn;
    shell::Dialogs& m_dialogs;
    std::function<BonusView*()> m_makeView;
    BankHost* m_host = nullptr;
    BonusView* m_view = nullptr;
    QString m_site;
    desktop::UrlOpener* m_opener = nullptr;
};

} // namespace mv::bank
