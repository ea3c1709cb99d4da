#pragma once

#include "protocol/frame_codec.h"
#include "protocol/game_facts.h"
#include "protocol/message.h"
#include "server/round.h"
#include "server/rules.h"
#include "server/store.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace mv::server {

struct ServerOptions {
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = protocol::kDefaultPort;
    std::string protocolKey{protocol::kDefaultProtocolKey};
    std::optional<uint64_t> seed;
    int spinOneIn = 30; // a winning hand of the lower rows spins to a better row once in this many
    int idleSeconds = 300;
    std::string announcement = "Selamat datang di Mirelvanta. Semoga beruntung!";
};

// The stand-in game server: one session per connection, the game's rules, the database.
class GameServer final : public QObject {
    Q_OBJECT
public:
    GameServer(Store& store, ServerOptions options, QObject* parent = nullptr);
    ~GameServer() override;

    bool listen(QString* error);
    quint16 port() const { return m_listener.serverPort(); }
    int sessionCount() const { return static_cast<int>(m_sessions.size()); }

    // One client's request, as the dispatching of a session sees it (exposed for the fuzz
    // target and the tests).
    struct Session;
    void handle(Session& session, std::string_view text);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void onDisconnected(QTcpSocket* socket);
    void onIdleCheck();
    void send(Session& session, std::string_view text);
    void closeSession(Session& session);

    // One handler per request.
    void Login(Session& s, const protocol::Fields& f);
    void ListTables(Session& s, std::string_view tableClass);
    void TakeSeat(Session& s, const protocol::Fields& f);
    void CoinIn(Session& s);
    void CoinOut(Session& s);
    void StartRound(Session& s, const protocol::Fields& f);
    void Deal(Session& s, const protocol::Fields& f);
    void OpenAll(Session& s, const protocol::Fields& f);
    void DoubleStart(Session& s, const protocol::Fields& f);
    void DoubleGuess(Session& s, const protocol::Fields& f);
    void Logout(Session& s, const protocol::Fields& f);
    void GantungCoin(Session& s);

    // The player's account, table and round; none without a seat.
    struct Seat {
        Account account;
        TableRow table;
        Round round;
    };
    std::optional<Seat> seatOf(const Session& s);
    // The stage a deal or open-all names when it is the next one of a round being bet; 0 when not.
    static int nextStage(const Round& r, const protocol::Fields& f);

    std::string tableList(const std::string& tableClass);
    void resumeRound(Session& s, const Account& a, const TableRow& t);
    bool betStage(Account& a, TableRow& t, Round& r, int stage, int bet);
    void finishRound(Session& s, Account& a, TableRow& t, Round& r, int tipe);
    std::string resultMessage(const Round& r, const Account& a, const TableRow& t) const;
    std::string stageMessage(const Round& r, const TableRow& t, int stage) const;

    Store& m_store;
    ServerOptions m_options;
    protocol::Rc4Key m_key;
    Dealer m_dealer;
    QTcpServer m_listener;
    QTimer m_idleTimer;
    std::map<QTcpSocket*, std::unique_ptr<Session>> m_sessions;
};

struct GameServer::Session {
    explicit Session(const protocol::Rc4Key& key) : reader(key) {}
    QPointer<QTcpSocket> socket;
    protocol::FrameReader reader;
    int64_t account = 0; // 0 until logged in
    qint64 lastSeen = 0;
    bool closing = false;
    std::string sent; // the messages sent when there is no socket (tests, fuzzing)
};

// Salted, slow password hashes.
std::string hashPassword(const std::string& password, bool fast = false);
bool verifyPassword(const std::string& hash, const std::string& password);

} // namespace mv::server
