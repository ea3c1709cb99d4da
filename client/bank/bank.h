#pragma once

#include "client/game/table_session.h"
#include "client/net/command_sender.h"
#include "client/net/inbound.h"
#include "client/shell/dialogs.h"
#include "client/shell/table_hold.h"

#include <QColor>
#include <QString>
#include <functional>
#include <string>

namespace mv::bank {

// The two bank windows: withdrawal to the player's bank account, and transfer to a player.
enum class BankKind { Withdrawal, Transfer };

inline constexpr const char* kWithdrawalCaption = "Tarik (Cancel) Deposit Anda";
inline constexpr const char* kTransferCaption = "Transfer Deposit Antar Pemain";

// The boxes of a bank window the player types into; the phone and the receiver only in the
// transfer window.
enum class BankBox { Password, Amount, Phone, Receiver };

// A bank window's controls as the bank logic drives them. Both windows have the same.
class BankView {
public:
    virtual ~BankView() = default;
    virtual BankKind kind() const = 0;
    // Shown modeless, centred over the table window.
    virtual void showOverTable() = 0;
    // Unloads the window; the controller hears of it through closed().
    virtual void closeWindow() = 0;
    virtual bool windowVisible() const = 0;
    virtual void setFrameEnabled(bool enabled) = 0;
    virtual void setWaitVisible(bool visible) = 0;
    virtual void setTransferEnabled(bool enabled) = 0;
    virtual bool transferEnabled() const = 0;
    virtual void setSaldo(const QString& text) = 0;
    virtual QString saldo() const = 0;
    virtual void setAccount(const QString& text) = 0;
    virtual QString text(BankBox box) const = 0;
    virtual void setText(BankBox box, const QString& text) = 0;
    virtual void focusBox(BankBox box) = 0;
    virtual void focusWindow() = 0;
    // Rows and columns from 1; writing to the row after the last adds it.
    virtual void setCell(int row, int column, const QString& text, const QColor& colour) = 0;
};

// The table window as the bank windows see it.
class BankHost : public virtual shell::TableHold {
public:
    virtual void redrawTable() = 0;
};

// Withdrawals, transfers between players and the bank history.
class BankController final : public net::BankInbound {
public:
    BankController(game::TableSession& table, net::CommandSender& connection,
                   shell::Dialogs& dialogs, const std::string& userName);

    // Each opening makes a new window.
    void setViewFactory(std::function<BankView*(BankKind)> make) { m_makeView = std::move(make); }
    void setHost(BankHost* host) { m_host = host; }

    // The menu commands.
    void open(BankKind kind);
    // The Transfer button, or Enter in the amount box.
    void submit();
    // The window has been unloaded, by the player or by a successful reply.
    void closed(BankView* view);
    // The window is going away without a close (the program ends).
    void forget(BankView* view);

    // net::BankInbound
    void BankHistory(const protocol::Fields& f) override;
    void BankReply(const protocol::Fields& f) override;
    void BalanceNotice(const protocol::Fields& f) override;

    // The bank window that is open, or none.
    BankView* BankWindow = nullptr;

private:
    void error(const QString& text, BankBox focus);
    bool confirmed(const QString& question);
    void setBalance(std::string_view field);
    void submitWithdrawal(int64_t amount);
    void submitTransfer(int64_t amount);
    // The balance check and the question both windows end with; true when the request goes,
    // the window then waiting for its answer.
    bool readyToSend(BankView* view, int64_t amount, const QString& question);

    game::TableSession& m_session;
    net::CommandSender& m_conn;
    shell::Dialogs& m_dialogs;
    const std::string& m_userName;
    std::function<BankView*(BankKind)> m_makeView;
    BankHost* m_host = nullptr;
    // The window a request was sent from: its reply may come after the window has closed.
    BankKind m_requestKind = BankKind::Withdrawal;
};

// The amount box's digits as a signed 32-bit amount; nullopt beyond that range.
std::optional<int32_t> typedAmount(const QString& digits);

} // namespace mv::bank
