#pragma once

#include "server/login_throttle.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QSocketNotifier;

namespace mv::server {

class PgDatabase;
class Store;

// Front-ends sharing one PostgreSQL database, each a server process: what one keeps that the
// others must know lives in the database (the front-ends alive, which one holds each account's
// session, failed logins per address, the operator's name), and what one sends to every player
// or to a player elsewhere goes to the others by NOTIFY on one channel.
//
// A front-end beats once a second; one silent for kLeaseSeconds is dead, and its sessions with
// it: their players log in on another and find their seat and round as the database keeps them.
class Cluster final : public QObject, public LoginFailureBook {
public:
    static constexpr int kLeaseSeconds = 10;

    // Joins the front-ends of the store's database (a PostgreSQL one); the operator's name is
    // set for all when given, else taken from them. Nothing, and why, when it cannot.
    static std::unique_ptr<Cluster> join(Store& store, const std::string& address,
                                         const std::string* operatorName, std::string* error);
    ~Cluster() override;

    int64_t id() const { return m_id; }
    const std::string& operatorName() const { return m_operatorName; }

    // Once a second: the heartbeat, with how many operators read the chat here. False when the
    // others had taken this front-end for dead: its sessions are no longer its own.
    bool beat(int watchers);
    // The account's session is here now: every other front-end closes its own.
    void claimSession(int64_t account, const QString& peer);
    void releaseSession(int64_t account);
    // Whether a live front-end other than this one holds the account's session.
    bool heldElsewhere(int64_t account);
    // Whether an operator reads the chat at another live front-end.
    bool attendedElsewhere();

    // To the other front-ends.
    void publishToAll(std::string_view text);
    void publishToAccount(int64_t account, std::string_view text);
    void publishChatLine(std::string_view line);

    // What the others send, as it arrives.
    std::function<void(std::string_view text)> onToAll;
    std::function<void(int64_t account, std::string_view text)> onToAccount;
    std::function<void(int64_t account)> onSessionTaken;
    std::function<void(std::string_view line)> onChatLine;

    // LoginFailureBook
    std::optional<LoginFailures> failures(const QString& address) override;
    void setFailures(const QString& address, const LoginFailures& f) override;
    void forget(const QString& address) override;

    // Takes what has arrived (the socket notifier calls it).
    void receive();

private:
    Cluster(Store& store, std::unique_ptr<PgDatabase> listener);
    bool listen();
    void publish(char kind, int64_t number, std::string_view text);

    Store& m_store;
    std::unique_ptr<PgDatabase> m_listener; // a connection of its own, for LISTEN
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_listening = 0; // the listener's connection that LISTENs
    int64_t m_id = 0;
    std::string m_operatorName;
};

} // namespace mv::server
