#include "server/game_server.h"

#include "protocol/outbound.h"

#include <QDateTime>
#include <algorithm>

#include <sodium.h>

namespace mv::server {

namespace {

using protocol::out::compose;

std::string num(int64_t v) {
    return std::to_string(v);
}

// A two-byte big-endian number as the lobby list and "d:" carry it.
void put2(std::string& out, int v) {
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
    out.push_back(static_cast<char>(v & 0xFF));
}

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

int wholeField(std::string_view f, int fallback) {
    const std::optional<int64_t> v = protocol::fieldWhole(f);
    return v && *v >= INT32_MIN && *v <= INT32_MAX ? static_cast<int>(*v) : fallback;
}

// The hidden slots a result fills, by the stage it answers.
std::vector<int> hiddenSlots(int tipe) {
    switch (tipe) {
    case 2: return {1, 3, 4, 5, 6};
    case 3: return {1, 3, 5, 6};
    case 4: return {1, 3, 6};
    default: return {};
    }
}

constexpr int kJackpotCap = 32767;
constexpr int kCoinCredits = 100;
constexpr int64_t kCreditLimit = 100000;

// Each stage bet feeds the four jackpots 1/25, 1/50, 1/50 and 1/100 of it. Stage bets are
// small (10 credits at the smallest tables), so the fraction is rounded up or down at random in
// proportion: on average every jackpot grows by its share, at every table.
std::array<int, 5> jackpotFeed(int bet, Dealer& dealer) {
    constexpr std::array<int, 5> kShare = {0, 25, 50, 50, 100};
    std::array<int, 5> feed{};
    for (size_t k = 1; k <= 4; ++k)
        feed[k] = (bet + dealer.below(kShare[k])) / kShare[k];
    return feed;
}

} // namespace

std::string hashPassword(const std::string& password, bool fast) {
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        return {};
    char out[crypto_pwhash_STRBYTES];
    const unsigned long long ops =
        fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(out, password.data(), password.size(), ops, mem) != 0)
        return {};
    return out;
}

bool verifyPassword(const std::string& hash, const std::string& password) {
    return !hash.empty() &&
           crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

GameServer::GameServer(Store& store, ServerOptions options, QObject* parent)
    : QObject(parent), m_store(store), m_options(std::move(options)), m_key(m_options.protocolKey),
      m_dealer(m_options.seed ? Dealer(*m_options.seed) : Dealer()) {
    connect(&m_listener, &QTcpServer::newConnection, this, &GameServer::onNewConnection);
    m_idleTimer.setInterval(10000);
    connect(&m_idleTimer, &QTimer::timeout, this, &GameServer::onIdleCheck);
}

GameServer::~GameServer() {
    for (auto& [socket, session] : m_sessions) {
        if (session->socket)
            session->socket->abort();
    }
}

bool GameServer::listen(QString* error) {
    if (!m_listener.listen(m_options.address, m_options.port)) {
        if (error)
            *error = m_listener.errorString();
        return false;
    }
    m_idleTimer.start();
    return true;
}

void GameServer::onNewConnection() {
    while (QTcpSocket* socket = m_listener.nextPendingConnection()) {
        auto session = std::make_unique<Session>(m_key);
        session->socket = socket;
        session->lastSeen = QDateTime::currentSecsSinceEpoch();
        socket->setReadBufferSize(256 * 1024);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Queued: closing a session inside a handler (or while walking the sessions) may
        // disconnect at once, and the session must outlive the code that closed it.
        connect(
            socket, &QTcpSocket::disconnected, this, [this, socket] { onDisconnected(socket); },
            Qt::QueuedConnection);
        m_sessions[socket] = std::move(session);
    }
}

void GameServer::onReadyRead(QTcpSocket* socket) {
    auto it = m_sessions.find(socket);
    if (it == m_sessions.end())
        return;
    Session& s = *it->second;
    std::string text;
    while (!s.closing && socket->bytesAvailable() > 0) {
        const QByteArray chunk = socket->readAll();
        s.reader.append(std::string_view(chunk.constData(), static_cast<size_t>(chunk.size())));
        for (;;) {
            const auto r = s.reader.next(text);
            if (r == protocol::FrameReader::Result::NeedMore)
                break;
            if (r == protocol::FrameReader::Result::Corrupt) {
                closeSession(s);
                return;
            }
            s.lastSeen = QDateTime::currentSecsSinceEpoch();
            handle(s, text);
            if (s.closing)
                return;
        }
    }
}

void GameServer::onDisconnected(QTcpSocket* socket) {
    auto it = m_sessions.find(socket);
    if (it == m_sessions.end())
        return;
    // The seat, its credit and any round stay with the account for the next login.
    it->second->closing = true;
    socket->deleteLater();
    m_sessions.erase(it);
}

void GameServer::onIdleCheck() {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (auto& [socket, session] : m_sessions) {
        if (now - session->lastSeen > m_options.idleSeconds)
            closeSession(*session);
    }
}

void GameServer::closeSession(Session& s) {
    s.closing = true;
    if (s.socket) {
        s.socket->flush();
        s.socket->disconnectFromHost();
    }
}

void GameServer::send(Session& s, std::string_view text) {
    if (s.closing)
        return;
    const std::optional<std::string> frame = protocol::EncodeFrame(text, m_key);
    if (!frame)
        return;
    if (s.socket)
        s.socket->write(frame->data(), static_cast<qint64>(frame->size()));
    else
        s.sent.append(text).push_back('\n');
}

// --- Dispatching: one handler per request head. ---

void GameServer::handle(Session& s, std::string_view text) {
    if (text.size() >= 2 && text[1] == ':' && (text[0] == 'a' || text[0] == 'A')) {
        if (s.account)
            ListTables(s, text.substr(2));
        return;
    }
    const protocol::SplitText msg = protocol::SplitMessage(text);
    const std::string head(msg.head);
    if (head == "i") {
        Login(s, msg.fields);
        return;
    }
    if (!s.account)
        return; // nothing else before a login
    if (head == "b")
        TakeSeat(s, msg.fields);
    else if (head == "v")
        CoinIn(s);
    else if (head == "w")
        CoinOut(s);
    else if (head == "n")
        StartRound(s, msg.fields);
    else if (head == "d")
        Deal(s, msg.fields);
    else if (head == "e")
        OpenAll(s, msg.fields);
    else if (head == "f")
        DoubleStart(s, msg.fields);
    else if (head == "g")
        DoubleGuess(s, msg.fields);
    else if (head == "m")
        Logout(s, msg.fields);
    else if (head == "kk")
        GantungCoin(s);
    // "y" only keeps the session alive; other requests belong to later versions.
}

// --- Login and seats. ---

void GameServer::Login(Session& s, const protocol::Fields& f) {
    const std::string failed = "Username atau password salah";
    if (f[3] != protocol::kClientVersion) {
        send(s, compose("i:",
                        {"3", "", "", "Versi program tidak sesuai, silakan perbarui program Anda.",
                         "", "", "", "", "", "", "00"}));
        closeSession(s);
        return;
    }
    std::string name(f[1]);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    while (!name.empty() && name.front() == ' ')
        name.erase(0, 1);
    const std::optional<Account> found = m_store.accountByName(name);
    const std::optional<std::string> hash = found ? m_store.passwordHash(found->id) : std::nullopt;
    if (!found || !hash || !verifyPassword(*hash, std::string(f[2]))) {
        send(s, compose("i:", {"0", "", "", failed, "", "", "", "", "", "", "00"}));
        return;
    }
    // A newer login takes over from a connection that is still open.
    for (auto& [socket, other] : m_sessions) {
        if (other.get() != &s && other->account == found->id)
            closeSession(*other);
    }
    s.account = found->id;
    Account a = *found;
    std::optional<TableRow> t = a.tableNumber ? m_store.table(a.tableNumber) : std::nullopt;
    const Round r = Round::parse(a.round);
    const bool seated =
        t && (a.credit > 0 || r.phase == Round::Phase::Betting || r.phase == Round::Phase::Double ||
              (r.phase != Round::Phase::None && !r.acknowledged));
    if (seated) {
        send(s,
             compose("i:", {"4", num(a.credit * t->unit), num(a.balance), m_options.announcement,
                            num(t->number), t->tableClass, num(t->jackpot[1]), num(t->jackpot[2]),
                            num(t->jackpot[3]), num(t->jackpot[4]), num(t->rounds % 100)}));
        return;
    }
    if (t) {
        // An empty seat is given up at the next login.
        m_store.transaction([&] {
            t->seatedAccount = 0;
            a.tableNumber = 0;
            a.round.clear();
            return m_store.saveTable(*t) && m_store.saveAccount(a);
        });
    }
    send(s, compose("i:", {"2", "0", num(a.balance), m_options.announcement, "", "", "", "", "", "",
                           "00"}));
}

std::string GameServer::tableList(const std::string& tableClass) {
    std::string body;
    for (const TableRow& t : m_store.tablesOfClass(tableClass)) {
        std::string rec;
        put2(rec, t.number);
        if (t.seatedAccount) {
            if (const auto a = m_store.accountById(t.seatedAccount)) {
                put2(rec, 1);
                rec += upper(a->name).substr(0, 20);
            }
        }
        rec.push_back(';');
        for (int k = 1; k <= 4; ++k)
            put2(rec, std::min(t.jackpot[static_cast<size_t>(k)], kJackpotCap));
        // Specials: the newest four, a separator, the four before them.
        const std::string& sp = t.specials;
        const size_t n = sp.size();
        const std::string recent = sp.substr(n > 4 ? n - 4 : 0);
        const std::string older =
            n > 4 ? sp.substr(n > 8 ? n - 8 : 0, std::min<size_t>(4, n - 4)) : "";
        rec += std::string(recent.rbegin(), recent.rend()) + "/" +
               std::string(older.rbegin(), older.rend());
        body.push_back(static_cast<char>(rec.size()));
        body += rec;
    }
    return body;
}

void GameServer::ListTables(Session& s, std::string_view tableClass) {
    const protocol::TableClass* c = classByName(tableClass);
    if (!c)
        c = &protocol::kTableClasses[0];
    send(s, "a:" + tableList(std::string(c->tableClass)));
}

void GameServer::TakeSeat(Session& s, const protocol::Fields& f) {
    const int number = wholeField(f[1], 0);
    std::optional<Account> a = m_store.accountById(s.account);
    std::optional<TableRow> t = m_store.table(number);
    const protocol::TableClass* c = classOfTable(number);
    if (!a || !t || !c) {
        send(s, "b:0x" + tableList(std::string(protocol::kTableClasses[0].tableClass)));
        return;
    }
    const bool mine = t->seatedAccount == a->id;
    const bool freeTable = t->seatedAccount == 0 || mine;
    const Round::Phase phase = Round::parse(a->round).phase;
    const bool busyElsewhere =
        a->tableNumber && a->tableNumber != number &&
        (a->credit > 0 || phase == Round::Phase::Betting || phase == Round::Phase::Double);
    if (!freeTable || busyElsewhere) {
        send(s, "b:0x" + tableList(t->tableClass));
        return;
    }
    if (!mine) {
        const bool ok = m_store.transaction([&] {
            if (a->tableNumber && a->tableNumber != number) {
                if (auto old = m_store.table(a->tableNumber)) {
                    old->seatedAccount = 0;
                    if (!m_store.saveTable(*old))
                        return false;
                }
            }
            a->tableNumber = number;
            a->round.clear();
            t->seatedAccount = a->id;
            return m_store.saveAccount(*a) && m_store.saveTable(*t);
        });
        if (!ok) {
            send(s, "b:0x" + tableList(t->tableClass));
            return;
        }
    }
    const int status = static_cast<int>(t->rounds % 100);
    send(s, "b:1" + std::string(status < 10 ? "0" : "") + num(status));
    if (mine)
        resumeRound(s, *a, *t);
}

// Puts a player who comes back to an unfinished round where the round stands.
void GameServer::resumeRound(Session& s, const Account& a, const TableRow& t) {
    const Round r = Round::parse(a.round);
    const int unit = t.unit;
    auto money = [unit](int64_t credits) { return num(credits * unit); };
    std::string cards;
    if (r.phase == Round::Phase::Betting) {
        // The cards dealt so far; the face-down ones stay unknown to the client.
        const int upTo = r.stage == 1 ? 2 : (r.stage == 2 ? 4 : 5);
        for (int i = 0; i <= upTo; ++i) {
            if (i)
                cards += '|';
            cards += (i == 1 || i == 3) ? "0" : num(r.cards[static_cast<size_t>(i)]);
        }
        send(s, compose("j:",
                        {num(t.number), cards, money(r.bets[1]), money(r.bets[2]), money(r.bets[3]),
                         money(r.bets[4]), num(r.colokan), money(a.credit), num(a.balance),
                         num(t.jackpot[1]), num(t.jackpot[2]), num(t.jackpot[3]), num(t.jackpot[4]),
                         t.tableClass, m_options.announcement, num(r.status)}));
    } else if (r.phase == Round::Phase::Double) {
        for (int i = 0; i < 6; ++i)
            cards += (i ? "|" : "") + num(r.visible[static_cast<size_t>(i)]);
        send(s, compose("k:", {num(t.number), cards, money(r.bets[1]), money(r.bets[2]),
                               money(r.bets[3]), money(r.bets[4]), num(r.colokan), money(a.credit),
                               num(a.balance), num(t.jackpot[1]), num(t.jackpot[2]),
                               num(t.jackpot[3]), num(t.jackpot[4]), t.tableClass, money(r.atRisk),
                               num(r.row), m_options.announcement, num(r.status)}));
    } else if ((r.phase == Round::Phase::Decision || r.phase == Round::Phase::Done) &&
               !r.acknowledged) {
        for (int i = 0; i < 7; ++i)
            cards += (i ? "|" : "") + num(r.cards[static_cast<size_t>(i)]);
        send(s, compose("pg:", {num(t.number),
                                cards,
                                money(r.bets[1]),
                                money(r.bets[2]),
                                money(r.bets[3]),
                                money(r.bets[4]),
                                num(r.colokan),
                                money(r.creditAfter),
                                num(a.balance),
                                num(r.jackpotsAfter[1]),
                                num(r.jackpotsAfter[2]),
                                num(r.jackpotsAfter[3]),
                                num(r.jackpotsAfter[4]),
                                t.tableClass,
                                num(r.row),
                                num(r.outside[0] + 1) + "|" + num(r.outside[1] + 1),
                                "0",
                                r.colokanHit ? "1" : "0",
                                num(r.jackpotWon),
                                r.doublePay ? "1" : "0",
                                num(r.spinTarget),
                                money(r.creditBefore),
                                m_options.announcement,
                                num(r.status)}));
    }
}

std::optional<GameServer::Seat> GameServer::seatOf(const Session& s) {
    std::optional<Account> a = m_store.accountById(s.account);
    std::optional<TableRow> t = a && a->tableNumber ? m_store.table(a->tableNumber) : std::nullopt;
    if (!t)
        return std::nullopt;
    Round r = Round::parse(a->round);
    return Seat{std::move(*a), std::move(*t), std::move(r)};
}

int GameServer::nextStage(const Round& r, const protocol::Fields& f) {
    const int stage = wholeField(f[1], 0);
    const bool next =
        r.phase == Round::Phase::Betting && stage == r.stage + 1 && stage >= 2 && stage <= 4;
    return next ? stage : 0; // otherwise a repeat, or out of turn
}

// --- Coins. ---

void GameServer::CoinIn(Session& s) {
    std::optional<Seat> seat = seatOf(s);
    if (!seat)
        return;
    Account& a = seat->account;
    TableRow& t = seat->table;
    Round& r = seat->round;
    const int64_t credits = std::min<int64_t>(kCoinCredits, a.balance / t.unit);
    if (r.phase != Round::Phase::Double && credits > 0 && a.credit + kCoinCredits <= kCreditLimit) {
        Account after = a;
        const bool ok = m_store.transaction([&] {
            after.balance -= credits * t.unit;
            after.credit += credits;
            if (r.phase == Round::Phase::Decision || r.phase == Round::Phase::Done) {
                r.acknowledged = true;
                after.round = r.serialize();
            }
            LedgerEntry e{a.id, t.number, "coin in", -credits * t.unit, credits, {}, 0};
            return m_store.saveAccount(after) && m_store.addLedger(e);
        });
        if (ok)
            a = after;
    }
    send(s, compose("h:", {num(a.credit * t.unit), num(a.balance)}));
}

void GameServer::CoinOut(Session& s) {
    std::optional<Seat> seat = seatOf(s);
    if (!seat)
        return;
    Account& a = seat->account;
    TableRow& t = seat->table;
    Round& r = seat->round;
    if (r.phase != Round::Phase::Betting && r.phase != Round::Phase::Double && a.credit > 0) {
        Account after = a;
        const bool ok = m_store.transaction([&] {
            after.balance += a.credit * t.unit;
            after.credit = 0;
            r.acknowledged = true;
            after.round = r.phase == Round::Phase::None ? std::string() : r.serialize();
            LedgerEntry e{a.id, t.number, "coin out", a.credit * t.unit, -a.credit, {}, 0};
            return m_store.saveAccount(after) && m_store.addLedger(e);
        });
        if (ok)
            a = after;
    }
    send(s, compose("w:", {num(a.balance), num(a.credit)}));
}

// --- The round. ---

bool GameServer::betStage(Account& a, TableRow& t, Round& r, int stage, int bet) {
    r.bets[static_cast<size_t>(stage)] = bet;
    a.credit -= bet;
    // The house takes the bet and feeds the jackpots from it.
    LedgerEntry e{a.id, t.number, "bet", 0, -bet, {}, int64_t(bet) * t.unit};
    const std::array<int, 5> feed = jackpotFeed(bet, m_dealer);
    for (int k = 1; k <= 4; ++k) {
        const int add =
            std::min(feed[static_cast<size_t>(k)], kJackpotCap - t.jackpot[static_cast<size_t>(k)]);
        t.jackpot[static_cast<size_t>(k)] += add;
        e.jackpotDelta[static_cast<size_t>(k)] = add;
        e.houseDelta -= int64_t(add) * t.unit;
    }
    r.stage = stage;
    a.round = r.serialize();
    return m_store.saveAccount(a) && m_store.saveTable(t) && m_store.addLedger(e) &&
           m_store.addHouse(e.houseDelta);
}

std::string GameServer::stageMessage(const Round& r, const TableRow& t, int stage) const {
    std::string body = "d:";
    for (int k = 1; k <= 4; ++k)
        put2(body, t.jackpot[static_cast<size_t>(k)]);
    if (stage == 1)
        body += num(r.cards[0]) + "|" + num(r.cards[2]);
    else if (stage == 2)
        body += num(r.cards[4]);
    else if (stage == 3)
        body += num(r.cards[5]);
    body.push_back(static_cast<char>(stage));
    return body;
}

void GameServer::StartRound(Session& s, const protocol::Fields& f) {
    std::optional<Seat> seat = seatOf(s);
    if (!seat || seat->account.credit <= 0)
        return;
    Account& a = seat->account;
    TableRow& t = seat->table;
    Round& r = seat->round;
    if (r.phase == Round::Phase::Betting || r.phase == Round::Phase::Double)
        return; // a repeated request: the round is under way
    int rank = wholeField(f[1], 1);
    if (rank < 1 || rank > 13)
        rank = 1;
    Round next;
    next.phase = Round::Phase::Betting;
    next.colokan = rank;
    next.status = static_cast<int>((t.rounds + 1) % 100);
    const auto deck = m_dealer.shuffledDeck();
    std::copy(deck.begin(), deck.begin() + 7, next.cards.begin());
    const int bet = static_cast<int>(
        std::min<int64_t>(protocol::maxStageBetOf(classOfTable(t.number)->value), a.credit));
    if (!m_store.transaction([&] { return betStage(a, t, next, 1, bet); }))
        return;
    send(s, stageMessage(next, t, 1));
}

void GameServer::Deal(Session& s, const protocol::Fields& f) {
    std::optional<Seat> seat = seatOf(s);
    const int stage = seat ? nextStage(seat->round, f) : 0;
    if (!stage)
        return;
    Account& a = seat->account;
    TableRow& t = seat->table;
    Round& r = seat->round;
    // A later stage matches the one before, as far as the credit goes.
    const int bet =
        static_cast<int>(std::min<int64_t>(r.bets[static_cast<size_t>(stage - 1)], a.credit));
    if (!m_store.transaction([&] { return betStage(a, t, r, stage, bet); }))
        return;
    if (stage < 4)
        send(s, stageMessage(r, t, stage));
    else
        finishRound(s, a, t, r, 4);
}

void GameServer::OpenAll(Session& s, const protocol::Fields& f) {
    std::optional<Seat> seat = seatOf(s);
    const int stage = seat ? nextStage(seat->round, f) : 0;
    if (stage)
        finishRound(s, seat->account, seat->table, seat->round, stage); // no bet from here on
}

void GameServer::finishRound(Session& s, Account& a, TableRow& t, Round& r, int tipe) {
    const Judgement j = judge(r.cards);
    const protocol::TableClass* c = classOfTable(t.number);
    const int T = r.totalBet();
    const bool jackpotRow = j.row >= 1 && j.row <= 4;
    int spinTarget = 0;
    if (canSpin(j, r.colokan) && m_options.spinOneIn > 0 &&
        m_dealer.below(m_options.spinOneIn) == 0)
        spinTarget = 2 + m_dealer.below(j.row - 2);
    const Payout pay = settle(j, T, protocol::maxStageBetOf(c->value), r.colokan,
                              jackpotRow ? t.jackpot[static_cast<size_t>(j.row)] : 0, spinTarget);

    r.tipe = tipe;
    r.row = j.row;
    r.outside = j.outside;
    r.colokanHit = pay.colokanHit;
    r.jackpotWon = pay.jackpotWon;
    r.doublePay = pay.doublePay;
    r.spinTarget = pay.spinTarget;
    LedgerEntry e{a.id, t.number, "win", 0, 0, {}, 0};
    if (pay.jackpotWon) {
        // The house seeds the pool again.
        const size_t k = static_cast<size_t>(j.row);
        e.jackpotDelta[k] = kJackpotSeed[k] - pay.jackpotWon;
        t.jackpot[k] = kJackpotSeed[k];
        e.houseDelta -= int64_t(kJackpotSeed[k]) * t.unit;
    }
    const int64_t win = pay.total();
    r.creditBefore = a.credit;
    a.credit += win;
    r.creditAfter = a.credit;
    e.creditDelta = win;
    e.houseDelta -= (win - r.jackpotWon) * t.unit;
    r.jackpotsAfter = t.jackpot;
    r.stake = pay.paytable;
    r.phase = pay.paytable > 0 ? Round::Phase::Decision : Round::Phase::Done;
    r.acknowledged = false;
    ++t.rounds;
    if (jackpotRow) {
        // The special result: plain, pure ("m") or the jackpot ("jp").
        const int prefix = r.jackpotWon ? 32 : (j.pure ? 16 : 0);
        t.specials.push_back(static_cast<char>(101 + prefix + (j.row - 1) * 4));
        if (t.specials.size() > 8)
            t.specials.erase(0, t.specials.size() - 8);
    }
    a.round = r.serialize();
    std::string cards;
    for (int i = 0; i < 7; ++i)
        cards += (i ? "|" : "") + num(r.cards[static_cast<size_t>(i)]);
    const bool ok = m_store.transaction([&] {
        return m_store.saveAccount(a) && m_store.saveTable(t) && m_store.addLedger(e) &&
               m_store.addHouse(e.houseDelta) &&
               m_store.addGameHistory(a.id, t.number, T, win, r.creditBefore, r.creditAfter, cards,
                                      j.row);
    });
    if (ok)
        send(s, resultMessage(r, a, t));
}

std::string GameServer::resultMessage(const Round& r, const Account& a, const TableRow& t) const {
    std::string hidden;
    for (int slot : hiddenSlots(r.tipe))
        hidden += (hidden.empty() ? "" : "|") + num(r.cards[static_cast<size_t>(slot)]);
    return compose("e:", {num(r.row), num(r.outside[0] + 1) + "|" + num(r.outside[1] + 1), "0",
                          num(r.jackpotsAfter[1]), num(r.jackpotsAfter[2]), num(r.jackpotsAfter[3]),
                          num(r.jackpotsAfter[4]), num(a.credit * t.unit), num(a.balance),
                          r.colokanHit ? "1" : "0", num(r.jackpotWon), r.doublePay ? "1" : "0",
                          num(r.spinTarget), hidden, num(r.tipe),
                          std::string(r.status < 10 ? "0" : "") + num(r.status), "0"});
}

// --- The double-up. ---

void GameServer::DoubleStart(Session& s, const protocol::Fields& f) {
    std::optional<Seat> seat = seatOf(s);
    if (!seat || !sameName(f[1], seat->account.name) || wholeField(f[2], -1) != seat->table.number)
        return;
    Account& a = seat->account;
    TableRow& t = seat->table;
    Round& r = seat->round;
    if (r.phase != Round::Phase::Decision || r.stake <= 0)
        return;
    const std::string_view variant = f[3];
    int64_t atRisk = 0;
    if (variant == "d" && r.stake <= 10000)
        atRisk = r.stake;
    else if (variant == "b" && r.stake <= 5000 && a.credit >= 2 * r.stake)
        atRisk = 2 * r.stake;
    else if (variant == "s" && r.stake <= 10000)
        atRisk = r.stake / 2; // the larger half stays with the player
    else
        return;
    const auto deck = m_dealer.shuffledDeck();
    std::copy(deck.begin(), deck.begin() + 6, r.visible.begin());
    r.hidden = deck[6];
    r.atRisk = atRisk;
    r.phase = Round::Phase::Double;
    r.acknowledged = true;
    const bool ok = m_store.transaction([&] {
        a.credit -= atRisk;
        a.round = r.serialize();
        LedgerEntry e{a.id, t.number, "double stake", 0, -atRisk, {}, atRisk * t.unit};
        return m_store.saveAccount(a) && m_store.addLedger(e) && m_store.addHouse(e.houseDelta);
    });
    if (!ok)
        return;
    std::string cards;
    for (int i = 0; i < 6; ++i)
        cards += (i ? "|" : "") + num(r.visible[static_cast<size_t>(i)]);
    send(s, compose("f:", {cards}));
}

void GameServer::DoubleGuess(Session& s, const protocol::Fields& f) {
    std::optional<Seat> seat = seatOf(s);
    if (!seat || !sameName(f[1], seat->account.name) || wholeField(f[2], -1) != seat->table.number)
        return;
    Account& a = seat->account;
    TableRow& t = seat->table;
    Round& r = seat->round;
    const std::string_view guess = f[3];
    if (r.phase != Round::Phase::Double || (guess != "b" && guess != "s" && guess != "x"))
        return;
    int64_t back = 0;
    bool lost = false;
    if (guess == "x") {
        back = r.atRisk; // stopped: the stake comes back
        r.phase = Round::Phase::Done;
        r.stake = 0;
    } else if (guessWins(guess == "b" ? Guess::Big : Guess::Small, r.hidden)) {
        back = 2 * r.atRisk;
        r.stake = back;
        r.phase = Round::Phase::Decision;
    } else {
        lost = true;
        r.stake = 0;
        r.phase = Round::Phase::Done;
    }
    r.atRisk = 0;
    const bool ok = m_store.transaction([&] {
        a.credit += back;
        a.round = r.serialize();
        LedgerEntry e{a.id, t.number, "double result", 0, back, {}, -back * t.unit};
        return m_store.saveAccount(a) && m_store.addLedger(e) && m_store.addHouse(e.houseDelta);
    });
    if (ok)
        send(s, compose("g:", {lost ? "l" : "w", num(r.hidden), num(a.credit * t.unit)}));
}

// --- Leaving. ---

void GameServer::Logout(Session& s, const protocol::Fields& f) {
    std::optional<Account> a = m_store.accountById(s.account);
    if (!a || !sameName(f[2], a->name))
        return;
    const Round r = Round::parse(a->round);
    if (a->credit > 0) {
        send(s, compose("m:", {"0", "Credit masih ada, cancel credit terlebih dahulu"}));
        return;
    }
    if (r.phase == Round::Phase::Betting || r.phase == Round::Phase::Double) {
        send(s, compose("m:", {"0", "Permainan belum selesai"}));
        return;
    }
    m_store.transaction([&] {
        if (a->tableNumber) {
            if (auto t = m_store.table(a->tableNumber)) {
                t->seatedAccount = 0;
                if (!m_store.saveTable(*t))
                    return false;
            }
        }
        a->tableNumber = 0;
        a->round.clear();
        return m_store.saveAccount(*a);
    });
    send(s, compose("m:", {"1", "Terima kasih telah bermain. Sampai jumpa!"}));
    s.account = 0;
    closeSession(s);
}

void GameServer::GantungCoin(Session& s) {
    // The player walks away from the table with credit on it; the seat waits for the next login.
    closeSession(s);
}

} // namespace mv::server
