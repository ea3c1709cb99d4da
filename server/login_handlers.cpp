// Logging in, logging out, and walking away from the table.
#include "protocol/game_facts.h"
#include "protocol/replies.h"
#include "protocol/texts.h"
#include "server/handler_support.h"
#include "server/handlers.h"

#include <functional>

namespace mv::server::handlers {

namespace {
// The account as it is now (its other sessions may have played while the password was
// checked) goes to the lobby, or back to its seat.
void completeLogin(Context& cx, Session& s, int64_t id) {
    if (!cx.store.accountById(id))
        return;
    cx.closeOtherSessionsOf(id, s);
    s.account = id;
    // The account and its table are read, and an empty seat given up, in one transaction: a
    // session of the account at another front-end may still be playing a step, and a table row
    // read before it would go back over the jackpots that step fed.
    std::optional<Account> found;
    std::optional<TableRow> t;
    bool seated = false;
    cx.store.transaction([&] {
        found = cx.store.accountById(id); // afresh at each attempt
        if (!found)
            return false;
        t = found->tableNumber ? cx.store.table(found->tableNumber) : std::nullopt;
        const Round r = Round::parse(found->round);
        seated = t && (found->credit > 0 || r.phase == Round::Phase::Betting ||
                       r.phase == Round::Phase::Double ||
                       (r.phase != Round::Phase::None && !r.acknowledged));
        if (seated || !t)
            return true;
        // An empty seat is given up at the next login.
        t->seatedAccount = 0;
        found->tableNumber = 0;
        found->round.clear();
        return cx.store.saveTable(*t) && cx.store.saveAccount(*found);
    });
    if (!found)
        return;
    const Account& a = *found;
    if (seated) {
        cx.send(
            s, protocol::encode(protocol::LoginReply{.code = "4",
                                                     .credit = protocol::number(a.credit * t->unit),
                                                     .balance = protocol::number(a.balance),
                                                     .message = cx.options.announcement,
                                                     .table = protocol::number(t->number),
                                                     .tableValue = t->tableClass,
                                                     .jackpot1 = protocol::number(t->jackpot[1]),
                                                     .jackpot2 = protocol::number(t->jackpot[2]),
                                                     .jackpot3 = protocol::number(t->jackpot[3]),
                                                     .jackpot4 = protocol::number(t->jackpot[4]),
                                                     .status = protocol::number(t->rounds % 100)}));
        return;
    }
    cx.send(s, protocol::encode(protocol::LoginReply{.code = "2",
                                                     .credit = "0",
                                                     .balance = protocol::number(a.balance),
                                                     .message = cx.options.announcement,
                                                     .status = "00"}));
}

void answerLogin(int64_t id, Context& cx, Session& s, bool right) {
    if (right && id)
        completeLogin(cx, s, id);
    else
        cx.send(s, protocol::encode(protocol::LoginReply{
                       .code = "0", .message = "Username atau password salah", .status = "00"}));
}

} // namespace

void Login(Context& cx, Session& s, const protocol::LoginRequest& q) {
    if (q.version != protocol::kClientVersion) {
        cx.send(s, protocol::encode(protocol::LoginReply{
                       .code = "3",
                       .message = "Versi program tidak sesuai, silakan perbarui program Anda.",
                       .status = "00"}));
        cx.close(s);
        return;
    }
    const std::optional<Account> found = cx.store.accountByName(trimmed(q.user));
    const int64_t id = found ? found->id : 0;
    std::string hash = found ? cx.store.passwordHash(id).value_or("") : "";
    cx.checkLoginPassword(s, std::move(hash), std::string(q.password),
                          std::bind_front(answerLogin, id));
}

void ChangePassword(Context& cx, Session& s, const protocol::ChangePasswordRequest& q) {
    auto answer = [](Context& c, Session& to, bool changed) {
        c.send(to, protocol::encode(protocol::PasswordChangeReply{.result = changed ? "1" : "0"}));
    };
    const std::optional<Account> a = cx.store.accountById(s.account);
    std::string newPassword = trimmed(q.newPassword);
    // Only the player's own password, and only to one the login window can take.
    if (!a || !sameName(trimmed(q.user), a->name) || !acceptablePassword(newPassword)) {
        answer(cx, s, false);
        return;
    }
    cx.checkPassword(
        s, cx.store.passwordHash(a->id).value_or(""), trimmed(q.oldPassword),
        [answer, id = a->id, newPassword = std::move(newPassword)](Context& c, Session& to,
                                                                   bool right) {
            if (!right || to.account != id) {
                answer(c, to, false);
                return;
            }
            // Hashed on the worker threads, like every password.
            c.makePasswordHash(
                to, newPassword, [answer, id](Context& c2, Session& s2, const std::string& hash) {
                    answer(c2, s2, s2.account == id && c2.store.setPasswordHash(id, hash));
                });
        });
}

void Logout(Context& cx, Session& s, const protocol::LeaveTableRequest& q) {
    std::optional<Account> a = cx.store.accountById(s.account);
    if (!a || !sameName(q.user, a->name))
        return;
    const Round r = Round::parse(a->round);
    if (a->credit > 0) {
        cx.send(s, protocol::encode(protocol::LogoutReply{
                       .result = "0", .message = protocol::texts::kCreditLeft}));
        return;
    }
    if (r.phase == Round::Phase::Betting || r.phase == Round::Phase::Double) {
        cx.send(s, protocol::encode(
                       protocol::LogoutReply{.result = "0", .message = "Permainan belum selesai"}));
        return;
    }
    // Read again within the transaction, like every row that goes back whole.
    cx.store.transaction([&] {
        a = cx.store.accountById(s.account);
        if (!a)
            return false;
        if (a->tableNumber) {
            if (auto t = cx.store.table(a->tableNumber)) {
                t->seatedAccount = 0;
                if (!cx.store.saveTable(*t))
                    return false;
            }
        }
        a->tableNumber = 0;
        a->round.clear();
        return cx.store.saveAccount(*a);
    });
    cx.send(s, protocol::encode(protocol::LogoutReply{
                   .result = "1", .message = "Terima kasih telah bermain. Sampai jumpa!"}));
    s.account = 0;
    cx.close(s);
}

void GantungCoin(Context& cx, Session& s, const protocol::GantungCoinRequest&) {
    // The player walks away from the table with credit on it; the seat waits for the next login.
    cx.close(s);
}

} // namespace mv::server::handlers
