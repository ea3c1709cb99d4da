// The game history and a table's special results against the real server program: rounds
// played at the tables come back in the history window and the special list as the table
// showed them.
#include "client/forms/frm_history.h"
#include "client/forms/frm_special.h"
#include "client/game/jackpot_keys.h"
#include "client/history/history.h"
#include "client/history/specials.h"
#include "protocol/replies.h"
#include "protocol/requests.h"
#include "protocol/table_list.h"
#include "tests/e2e/server_rig.h"
#include "tests/support/protocol_client.h"
#include "tests/support/wait.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>

using namespace mv;
using test::fieldsOf;
using test::ProtocolClient;

namespace {

// A window as it looks, at the screen's pixel ratio, when MV_SHOT_DIR names a folder.
void shot(QWidget* w, const char* name) {
    if (!qEnvironmentVariableIsSet("MV_SHOT_DIR"))
        return;
    w->grab().save(QStringLiteral("%1/%2@%3x.png")
                       .arg(qEnvironmentVariable("MV_SHOT_DIR"), QLatin1String(name))
                       .arg(w->devicePixelRatioF()));
}

using Cards = std::array<int, 7>;

constexpr const char* kPassword = "giliran5";
// Tables of the 100 class: two money per credit, stages of 50 credits.
constexpr int kUnit = 2;
constexpr int kStageBet = 50;
constexpr int kFirstTable = 105;
constexpr int kSecondTable = 117;
// The stages each round bets, in turn: all four, or the rest opened after the first, second
// or third. The deck depends on every draw before, so the plan is fixed with the seed.
constexpr int kStagePlan[] = {4, 1, 2, 3};
constexpr int kRoundsAtFirstTable = 2;
// With this seed and plan the fifth round, all four stages bet at the second table, deals a
// pure four of a kind that takes the jackpot; the sixth round follows it.
constexpr uint64_t kSeed = 78;
constexpr int kSpecialRound = 4;
constexpr int kRounds = 6;

// One round as the table's messages showed it, in credits.
struct PlayedRound {
    int table = 0;
    int stages = 0;
    Cards cards{};
    int64_t bet = 0;
    int64_t creditBefore = 0; // before the round's bets
    int64_t creditAfter = 0;  // with the win
    int row = 0;
    bool pure = false, jackpot = false;

    int64_t win() const { return creditAfter - (creditBefore - bet); }
    bool special() const { return row >= 1 && row <= 4; }
};

std::string joined(const Cards& cards) {
    std::string out;
    for (int c : cards)
        out += (out.empty() ? "" : "|") + std::to_string(c);
    return out;
}

void PrintTo(const PlayedRound& r, std::ostream* os) {
    *os << "{table " << r.table << ", stages " << r.stages << ", cards " << joined(r.cards)
        << ", row " << r.row << (r.pure ? " pure" : "") << (r.jackpot ? " jackpot" : "") << '}';
}

// The code one card field holds; 0 when it is no card of the deck.
int cardOf(std::string_view text) {
    if (text.empty() || text.size() > 2 ||
        text.find_first_not_of("0123456789") != std::string_view::npos)
        return 0;
    const int code = std::stoi(std::string(text));
    return code >= 1 && code <= 54 ? code : 0;
}

std::vector<std::string_view> barSplit(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        const size_t bar = text.find('|', start);
        out.push_back(text.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos)
            return out;
        start = bar + 1;
    }
}

// A player at the protocol level, seated at a table: coins in, plays rounds and notes the cards
// each stage and result message brought, as the client places them.
struct Gambler {
    ProtocolClient c;
    std::string name;
    int table = 0;
    int64_t credit = 0; // credits at the table

    Gambler(quint16 port, std::string user) : c(port), name(std::move(user)) {}

    void logIn(const std::string& password) {
        const std::string reply = c.request(protocol::encode(
            protocol::LoginRequest{.user = name, .password = password, .machine = "mac"}));
        ASSERT_EQ(reply.substr(0, 4), "i:2;") << reply;
    }

    // Finds the table free in its class's list and sits there.
    void sit(int number) {
        const std::string list =
            c.request(protocol::encode(protocol::ListTablesRequest{.tableClass = "100"}));
        ASSERT_EQ(list.substr(0, 2), "a:");
        protocol::TableList tables;
        ASSERT_TRUE(tables.parse(std::string_view(list).substr(2)));
        bool listed = false;
        for (size_t i = 0; i < tables.size(); ++i) {
            if (tables.number(i) == number) {
                listed = true;
                EXPECT_TRUE(tables.player(i).empty()) << "table " << number << " is taken";
            }
        }
        ASSERT_TRUE(listed) << number;
        const std::string seat = c.request(protocol::encode(
            protocol::TakeSeatRequest{.table = protocol::number(number), .user = name}));
        ASSERT_EQ(seat.substr(0, 3), "b:1") << seat;
        table = number;
        credit = 0;
    }

    // Coins in until every stage can be bet in full.
    void coinIn() {
        while (credit < 4 * kStageBet) {
            const std::string reply = c.request(protocol::encode(protocol::CoinInRequest{}));
            ASSERT_EQ(reply.substr(0, 2), "h:") << reply;
            const std::vector<std::string> f = fieldsOf(reply);
            ASSERT_EQ(f.size(), 2u) << reply;
            const int64_t money = std::stoll(f[0]);
            ASSERT_EQ(money % kUnit, 0) << reply;
            ASSERT_GT(money / kUnit, credit) << reply;
            credit = money / kUnit;
        }
    }

    // Takes the credit back to the balance and leaves the table and the server.
    void leave() {
        const std::string out = c.request(
            protocol::encode(protocol::CoinOutRequest{.maxStageBet = protocol::number(kStageBet)}));
        ASSERT_EQ(out.substr(0, 2), "w:") << out;
        credit = 0;
        const std::vector<std::string> bye = fieldsOf(c.request(protocol::encode(
            protocol::LeaveTableRequest{.table = std::to_string(table), .user = name})));
        ASSERT_FALSE(bye.empty());
        EXPECT_EQ(bye[0], "1");
        EXPECT_TRUE(test::waitUntil([&] { return !c.connected(); }));
    }

    void stageCards(const std::string& message, int stage, Cards& cards) {
        ASSERT_EQ(message.substr(0, 2), "d:") << message;
        const std::optional<protocol::StageCards> m =
            protocol::decodeStageCards(std::string_view(message).substr(2));
        ASSERT_TRUE(m.has_value()) << message;
        ASSERT_EQ(m->stage, stage);
        const std::vector<std::string_view> codes = barSplit(m->cards);
        if (stage == 1) {
            ASSERT_EQ(codes.size(), 2u) << message;
            cards[0] = cardOf(codes[0]);
            cards[2] = cardOf(codes[1]);
        } else {
            ASSERT_EQ(codes.size(), 1u) << message;
            cards[stage == 2 ? 4 : 5] = cardOf(codes[0]);
        }
    }

    // One round betting this many stages, the rest opened at once when fewer than four.
    void play(int stages, PlayedRound& out) {
        ASSERT_NO_FATAL_FAILURE(coinIn());
        out = PlayedRound{.table = table, .stages = stages};
        ASSERT_NO_FATAL_FAILURE(
            stageCards(c.request(protocol::encode(protocol::StartRoundRequest{.colokanRank = "1"})),
                       1, out.cards));
        for (int stage = 2; stage <= std::min(stages, 3); ++stage)
            ASSERT_NO_FATAL_FAILURE(stageCards(c.request(protocol::encode(protocol::DealRequest{
                                                   .stage = protocol::number(stage)})),
                                               stage, out.cards));
        const int stage = std::min(stages + 1, 4);
        const std::string e = c.request(
            stages == 4
                ? protocol::encode(protocol::DealRequest{.stage = "4"})
                : protocol::encode(protocol::OpenAllRequest{.stage = protocol::number(stage)}));
        ASSERT_EQ(e.substr(0, 2), "e:") << e;
        const protocol::SplitText split = protocol::SplitMessage(e);
        ASSERT_EQ(split.fields.count(), 17) << e;
        const auto result = protocol::decode<protocol::RoundResult>(split.fields);
        ASSERT_EQ(result.stage, std::to_string(stage)) << e;

        // The cards still hidden, in the places the stage left open.
        static const std::vector<size_t> kHidden[5] = {
            {}, {}, {1, 3, 4, 5, 6}, {1, 3, 5, 6}, {1, 3, 6}};
        const std::vector<std::string_view> hidden = barSplit(result.hidden);
        ASSERT_EQ(hidden.size(), kHidden[stage].size()) << e;
        for (size_t i = 0; i < hidden.size(); ++i)
            out.cards[kHidden[stage][i]] = cardOf(hidden[i]);
        Cards sorted = out.cards;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_GT(sorted[0], 0) << joined(out.cards);
        ASSERT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
            << joined(out.cards);

        out.row = std::stoi(std::string(result.hand));
        ASSERT_TRUE(out.row >= 0 && out.row <= 10) << e;
        // A pure hand of the jackpot rows takes the jackpot on a full bet and is paid double on
        // less; the reply says which.
        out.jackpot = result.jackpotWon != "0";
        out.pure = out.special() && (out.jackpot || result.doublePay == "1");
        EXPECT_TRUE(!out.jackpot || (out.special() && stages == 4)) << e;

        const int64_t money = std::stoll(std::string(result.credit));
        ASSERT_EQ(money % kUnit, 0) << e;
        out.bet = int64_t{kStageBet} * stages;
        out.creditBefore = credit;
        out.creditAfter = money / kUnit;
        if (out.row == 0 && result.colokanHit == "0") {
            EXPECT_EQ(out.win(), 0) << e;
        } else if (out.row > 0) {
            EXPECT_GT(out.win(), 0) << e;
        }
        credit = out.creditAfter;
    }
};

// The lobby and the table window as the history windows see them. They only note being
// disabled: disabling a widget would disable the windows it owns too.
struct Host final : QWidget, shell::TableHold, history::SpecialsHost {
    bool tableEnabled = true;
    bool lobbyEnabled = true;
    QString table;
    void setTableWindowEnabled(bool enabled) override { tableEnabled = enabled; }
    bool lobbyShown() const override { return isVisible(); }
    void setLobbyEnabled(bool enabled) override { lobbyEnabled = enabled; }
    QString selectedTableNumber() const override { return table; }
};

// The player's program with its history and special-result windows on the real connection.
struct Viewer final : test::ClientSession {
    Viewer(std::string user, quint16 port)
        : ClientSession(std::move(user), port), historyLogic(*sender) {
        host = std::make_unique<Host>();
        historyLogic.setHost(host.get());
        historyLogic.setViewFactory(
            [this] { return new forms::frmHistory(historyLogic, host.get()); });
        specialsLogic.setHost(host.get());
        specialsLogic.setViewFactory(
            [this] { return new forms::frmSpecial(specialsLogic, host.get()); });
        wired->dispatcher.handlers().history = &historyLogic;
        wired->dispatcher.handlers().specialResults = &specialsLogic;
        host->resize(800, 600);
        host->show();
    }

    // Opens the history window and waits until the answer to the request its timer sends has
    // filled it.
    QPointer<forms::frmHistory> openHistory() {
        sender->take();
        historyLogic.open();
        QPointer<forms::frmHistory> w(dynamic_cast<forms::frmHistory*>(historyLogic.window()));
        EXPECT_TRUE(w && w->isVisible());
        EXPECT_FALSE(host->tableEnabled);
        EXPECT_TRUE(sender->sent.empty()); // not before the timer
        EXPECT_TRUE(test::waitUntil([&] { return !sender->sent.empty(); }));
        EXPECT_EQ(sender->take(), std::vector<std::string>{"his:"});
        if (!w || !test::waitUntil([&] { return !w || w->Frame2->isEnabled(); }))
            return nullptr;
        return w;
    }

    // Asks for a table's special results as the lobby's right click on its row does.
    QPointer<forms::frmSpecial> openSpecials(int table) {
        host->table = QString::number(table);
        EXPECT_TRUE(sender->SendToServer(
            protocol::encode(protocol::SpecialResultsRequest{.table = std::to_string(table)})));
        if (!test::waitUntil([&] { return specialsLogic.window() != nullptr; }))
            return nullptr;
        QPointer<forms::frmSpecial> w(dynamic_cast<forms::frmSpecial*>(specialsLogic.window()));
        EXPECT_TRUE(w && w->isVisible());
        EXPECT_FALSE(host->lobbyEnabled);
        return w;
    }

    template <typename W> static void close(QPointer<W>& w) {
        if (!w)
            return;
        w->close();
        EXPECT_TRUE(test::waitUntil([&] { return w.isNull(); }));
    }

    history::HistoryController historyLogic;
    history::SpecialsController specialsLogic;
    std::unique_ptr<Host> host; // owns the windows, which call back into the logic
};

Cards shownCards(const std::array<forms::CardImage*, 7>& images) {
    Cards out{};
    for (size_t i = 0; i < 7; ++i)
        out[i] = images[i]->card();
    return out;
}

const char* const kHandNames[] = {"NONE",        "ROYAL FLUSH", "5 OF A KIND", "STR FLUSH",
                                  "4 OF A KIND", "FULL HOUSE",  "FLUSH",       "STRAIGHT",
                                  "3 OF A KIND", "TWO PAIR",    "ACE PAIR"};

// The result as the history keeps it: the row, "|1" when pure, "|J" + row for the jackpot.
QString resultCode(const PlayedRound& r) {
    QString code = QString::number(r.row);
    if (r.pure || r.jackpot)
        code += QStringLiteral("|1");
    if (r.jackpot)
        code += QStringLiteral("|J") + QString::number(r.row);
    return code;
}

QString resultText(const PlayedRound& r) {
    const QString hand = QString::fromLatin1(kHandNames[r.row]);
    if (r.jackpot)
        return QStringLiteral("JACKPOT ") + hand;
    return r.pure ? hand + QStringLiteral(" MURNI") : hand;
}

// The special result's key and its label in the list.
QString specialKey(const PlayedRound& r) {
    const char* const stems[] = {"", "ROYAL", "5K", "STR", "4K"};
    return QString::fromLatin1(r.jackpot ? "jp" : (r.pure ? "m" : "")) +
           QString::fromLatin1(stems[r.row]);
}
QString specialLine(const PlayedRound& r) {
    const char* const hands[] = {"", "RF", "5K", "SF", "4K"};
    const QString label = QString::fromLatin1(r.jackpot ? "JP " : (r.pure ? "M  " : "")) +
                          QString::fromLatin1(hands[r.row]);
    return label.leftJustified(6, QLatin1Char(' ')) + QString::number(r.bet).rightJustified(4);
}

QString grouped(int64_t n) {
    QString digits = QString::number(n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

// A time the server wrote, "dd-MM HH:mm:ss" in local time, in the year of the run's start.
QDateTime serverTime(const QString& text, const QDateTime& from) {
    return QDateTime::fromString(QString::number(from.date().year()) + QLatin1Char('-') + text,
                                 QStringLiteral("yyyy-dd-MM HH:mm:ss"));
}

// A time the server wrote, within the run to the second.
::testing::AssertionResult withinRun(const QString& text, const QDateTime& from,
                                     const QDateTime& to) {
    static const QRegularExpression form(QStringLiteral("^\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    if (!form.match(text).hasMatch())
        return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" is no time";
    const QDateTime at = serverTime(text, from);
    if (!at.isValid() || at < from.addSecs(-1) || at > to.addSecs(1))
        return ::testing::AssertionFailure() << text.toStdString() << " is not within "
                                             << from.toString(Qt::ISODate).toStdString() << " to "
                                             << to.toString(Qt::ISODate).toStdString();
    return ::testing::AssertionSuccess();
}

class HistoryAgainstServer : public ::testing::Test {
protected:
    // One server for the suite; its deck comes from kSeed and only one test plays rounds.
    static void SetUpTestSuite() {
        rig = std::make_unique<test::ServerRig>(QString::fromLatin1(kPassword));
        rig->start({QStringLiteral("--seed"), QString::number(kSeed)});
    }
    static void TearDownTestSuite() { rig.reset(); }
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        game::InitJackpotKeys();
        ASSERT_NE(rig->port(), 0) << "the server did not start";
        ASSERT_TRUE(rig->running());
    }
    void TearDown() override {
        for (const auto& v : owned)
            EXPECT_EQ(v->appExit.calls, 0) << v->name << "'s connection was lost";
        EXPECT_TRUE(rig->running());
    }

    Viewer& logIn(const std::string& name) {
        owned.push_back(std::make_unique<Viewer>(name, rig->port()));
        Viewer& v = *owned.back();
        EXPECT_TRUE(v.logIn(kPassword)) << name << " got \"" << v.loginCode << "\"";
        return v;
    }

    static inline std::unique_ptr<test::ServerRig> rig;
    std::vector<std::unique_ptr<Viewer>> owned;
};

} // namespace

TEST_F(HistoryAgainstServer, RoundsAndTheirSpecialResultAsTheTableShowedThem) {
    ASSERT_NO_FATAL_FAILURE(rig->createAccount("sekar", "7777777777", "081200000007"));
    ASSERT_NO_FATAL_FAILURE(rig->createAccount("wulan", "8888888888", "081200000008"));
    // The server writes whole seconds.
    const QDateTime start = QDateTime::currentDateTime();
    const QDateTime from = start.addMSecs(-start.time().msec());

    // Two rounds at one table, the rest at another; leaving the first takes the credit back
    // to the balance and ends the session.
    std::vector<PlayedRound> played(kRounds);
    auto gambler = std::make_unique<Gambler>(rig->port(), "sekar");
    ASSERT_NO_FATAL_FAILURE(gambler->logIn(kPassword));
    ASSERT_NO_FATAL_FAILURE(gambler->sit(kFirstTable));
    for (int i = 0; i < kRounds; ++i) {
        SCOPED_TRACE("round " + std::to_string(i));
        if (i == kRoundsAtFirstTable) {
            ASSERT_NO_FATAL_FAILURE(gambler->leave());
            gambler = std::make_unique<Gambler>(rig->port(), "sekar");
            ASSERT_NO_FATAL_FAILURE(gambler->logIn(kPassword));
            ASSERT_NO_FATAL_FAILURE(gambler->sit(kSecondTable));
        }
        ASSERT_NO_FATAL_FAILURE(gambler->play(kStagePlan[i % 4], played[static_cast<size_t>(i)]));
    }
    ASSERT_NO_FATAL_FAILURE(gambler->leave());
    for (int i = 0; i < kRounds; ++i)
        EXPECT_EQ(played[static_cast<size_t>(i)].special(), i == kSpecialRound)
            << "the seed no longer deals as it did: "
            << ::testing::PrintToString(played[static_cast<size_t>(i)]);
    const PlayedRound& special = played[kSpecialRound];
    ASSERT_TRUE(special.special());
    EXPECT_TRUE(special.jackpot) << "the seed deals the jackpot";
    ASSERT_EQ(special.table, kSecondTable);

    // The player's program opens the history: one row per round, newest first.
    Viewer& sekar = logIn("sekar");
    QPointer<forms::frmHistory> w = sekar.openHistory();
    ASSERT_TRUE(w);
    const QDateTime to = QDateTime::currentDateTime();
    const QTableWidget* grid = w->gridHistory;
    ASSERT_EQ(grid->rowCount(), kRounds);
    for (int r = 0; r < kRounds; ++r) {
        const PlayedRound& p = played[static_cast<size_t>(kRounds - 1 - r)];
        SCOPED_TRACE("row " + std::to_string(r) + " " + ::testing::PrintToString(p));
        auto cell = [&](int c) { return grid->item(r, c) ? grid->item(r, c)->text() : QString(); };
        EXPECT_TRUE(withinRun(cell(0), from, to));
        if (r > 0) {
            // Newest first, to the second.
            EXPECT_LE(serverTime(cell(0), from), serverTime(grid->item(r - 1, 0)->text(), from));
        }
        EXPECT_EQ(cell(1), QString::number(p.table));
        EXPECT_EQ(cell(2), QString::number(p.bet));
        EXPECT_EQ(cell(3), QString::number(p.win()));
        EXPECT_EQ(cell(4), QString::number(p.creditBefore));
        EXPECT_EQ(cell(5), QString::number(p.creditAfter));
        EXPECT_EQ(cell(6).toStdString(), joined(p.cards));
        EXPECT_EQ(cell(7), resultCode(p));
    }

    // The newest round is chosen; each chosen round shows its cards and hand.
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_TRUE(w->Frame2->isEnabled());
    auto expectShown = [&](int r) {
        const PlayedRound& p = played[static_cast<size_t>(kRounds - 1 - r)];
        SCOPED_TRACE("chosen row " + std::to_string(r));
        EXPECT_EQ(shownCards(w->Image1), p.cards);
        EXPECT_TRUE(w->lblWait->isVisible());
        EXPECT_EQ(w->lblWait->text(), resultText(p));
    };
    expectShown(0);
    for (int r = 1; r < kRounds; ++r) {
        w->gridHistory->setCurrentCell(r, 0);
        expectShown(r);
    }
    w->gridHistory->setCurrentCell(0, 0);
    expectShown(0);
    // The pictures themselves are drawn, not only their codes set.
    const QImage first = w->Image1[0]->grab().toImage();
    EXPECT_NE(QColor(first.pixel(first.width() / 2, first.height() / 2)), QColor(Qt::black));
    shot(w, "history_server");
    Viewer::close(w);
    EXPECT_TRUE(sekar.host->tableEnabled);

    // The table's special results end with the round, by the player's name.
    QPointer<forms::frmSpecial> list = sekar.openSpecials(kSecondTable);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->List1->count(), 1);
    EXPECT_EQ(list->List1->item(0)->text(), specialLine(special));
    EXPECT_EQ(list->List1->currentRow(), list->List1->count() - 1);
    EXPECT_EQ(list->lblTable->text(), "MEJA  : " + QString::number(kSecondTable));
    EXPECT_EQ(list->lblPlayer->text(), "NAMA  : sekar");
    ASSERT_TRUE(list->lblTime->text().startsWith("JAM   : "));
    EXPECT_TRUE(withinRun(list->lblTime->text().mid(8), from, to));
    EXPECT_EQ(list->lblType->text(), "TIPE  : " + specialKey(special));
    EXPECT_EQ(list->lblBet->text(), "BET   : " + QString::number(special.bet));
    EXPECT_EQ(list->lblScore->text(), "SCORE : " + grouped(special.win()));
    EXPECT_EQ(shownCards(list->Image1), special.cards);
    shot(list, "specials_server");
    Viewer::close(list);
    EXPECT_TRUE(sekar.host->lobbyEnabled);

    // The first table, where the player also played, has none.
    list = sekar.openSpecials(kFirstTable);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->List1->count(), 0);
    EXPECT_EQ(list->lblTable->text(), "MEJA  : " + QString::number(kFirstTable));
    EXPECT_EQ(list->lblPlayer->text(), "NAMA  : ");
    EXPECT_EQ(shownCards(list->Image1), Cards{});
    Viewer::close(list);

    // Another player's history is their own, empty; the table's list is everyone's.
    Viewer& wulan = logIn("wulan");
    w = wulan.openHistory();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->gridHistory->rowCount(), 0);
    EXPECT_FALSE(w->lblWait->isVisible());
    EXPECT_EQ(shownCards(w->Image1), Cards{});
    Viewer::close(w);
    list = wulan.openSpecials(kSecondTable);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->List1->count(), 1);
    EXPECT_EQ(list->lblPlayer->text(), "NAMA  : sekar");
    EXPECT_EQ(shownCards(list->Image1), special.cards);
    Viewer::close(list);
}
