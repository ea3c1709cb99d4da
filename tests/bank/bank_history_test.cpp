/*
 * Checks how the text of a bank history becomes grid cells, and how typed amounts, grouped numbers
 * and the promotion address are read. In the history text "|" ends a field and "#" ends a record.
 * Well-formed records come from record(), while broken ones are written out by hand. Grouping
 * signs follow the default locale, which is shared by the whole process, so a test that compares
 * grouped amounts sets it first through LocaleScope.
 */
#include "client/bank/bank.h"
#include "client/bank/bank_history.h"
#include "client/bank/bonus.h"
#include "protocol/replies.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace mv;
using bank::HistoryCell;

namespace {

// Sets the user's locale for one test.
struct LocaleScope {
    explicit LocaleScope(const QLocale& l) { QLocale::setDefault(l); }
    // Goes back to the C locale, not to the one that was set before, so scopes do not nest.
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// Uses the protocol's own encoder, so these records keep the form that the protocol gives them.
std::string record(const char* when, const char* kind, const char* name, const char* amount) {
    return protocol::encodeBankRecord(when, kind, name, amount);
}

} // namespace

TEST(BankHistory, RecordsFillRowsWithLabelsColoursAndAmounts) {
    LocaleScope c(QLocale::c());
    // Dates come in three forms here, with and without seconds, and the kinds in both cases. Each
    // record aims at a different rule of its row.
    const std::string records = record("2026-12-13 21:05:09", "WDR0", "budi", "25000") +
                                record("2026-01-02 07:30:00", "wdr1", "budi", "1000") +
                                record("kemarin", "TR TO", "dewi", "0") +
                                record("2026-12-13 08:00", "XYZ", "dewi", "1234567") +
                                record("13/12/2026 23:59:59", "tr fr", "sari", "-500");
    const std::vector<HistoryCell> cells = bank::historyCells(records);
    // Rows and columns count from 1. An empty colour is an invalid QColor, which means that the
    // kind sets none.
    const std::vector<HistoryCell> expected = {
        {1, 1, "13-12 21:05", {}},
        {1, 2, "Penarikan", kRed},
        {1, 3, "budi", {}},
        {1, 4, "25,000", {}},
        {2, 1, "02-01 07:30", {}},
        {2, 2, "Penarikan", kBlue},
        {2, 3, "budi", {}},
        {2, 4, "1,000", {}},
        {3, 1, "kemarin", {}}, // no date: shown as it came
        {3, 2, "Transfer Ke", {}},
        {3, 3, "dewi", {}},
        {3, 4, "", {}}, // a zero reads as nothing
        {4, 1, "13-12 08:00", {}},
        {4, 2, "", {}}, // an unknown kind leaves the label empty
        {4, 3, "dewi", {}},
        {4, 4, "1,234,567", {}},
        {5, 1, "13-12 23:59", {}},
        {5, 2, "Transfer Dari", {}},
        {5, 3, "sari", {}},
        {5, 4, "-500", {}},
    };
    EXPECT_EQ(cells, expected);
}

TEST(BankHistory, KindsAndGroupingUnderAnotherLocale) {
    struct Case {
        const char* code;
        const char* label;
        QColor colour;
    };
    // Case does not matter, but the blank in "TR TO" does: "TRTO" is unknown, and so is a digit
    // other than 0 or 1 after "WDR".
    const Case kinds[] = {
        {"ADJ", "Penyesuaian", {}},
        {"dep", "Deposit", {}},
        {"WDR", "Penarikan", kRed},
        {"Wdr0", "Penarikan", kRed},
        {"WDR1", "Penarikan", kBlue},
        {"TR TO", "Transfer Ke", {}},
        {"TR FR", "Transfer Dari", {}},
        {"TRTO", "", {}},
        {"WDR2", "", {}},
        {"", "", {}},
    };
    for (const Case& k : kinds) {
        const bank::KindLabel l = bank::kindLabel(k.code);
        EXPECT_EQ(l.label, QString::fromLatin1(k.label)) << k.code;
        EXPECT_EQ(l.colour, k.colour) << k.code;
    }
    // Set only now, since the labels above do not depend on the locale. 25000 then groups with a
    // dot.
    LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    const auto cells = bank::historyCells(record("2026-12-13 21:05:00", "DEP", "x", "25000"));
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[3].text, "25.000");
}

TEST(BankHistory, TheCounterGrammarOnBrokenRecords) {
    LocaleScope c(QLocale::c());
    // What is left before "#" is an amount in column 4; text that is no number stands.
    EXPECT_EQ(bank::historyCells("7500#abc#0#"),
              (std::vector<HistoryCell>{{1, 4, "7,500", {}}, {2, 4, "abc", {}}}));
    // "#" does not reset the field counter: the next record goes on from where it was.
    EXPECT_EQ(bank::historyCells("a|#b|"),
              (std::vector<HistoryCell>{{1, 1, "a", {}}, {2, 2, "", {}}}));
    // Four fields set the counter back; a fifth starts over at the date.
    const auto five = bank::historyCells("x|DEP|y|10|z|#");
    // x, DEP, y and 10 take columns 1 to 4, then z takes column 1 again. The row is still 1, as no
    // "#" has come yet, and the "#" after z has nothing before it to write.
    ASSERT_EQ(five.size(), 5u);
    EXPECT_EQ(five[4], (HistoryCell{1, 1, "z", {}}));
    // Nothing closed, nothing written.
    EXPECT_TRUE(bank::historyCells("2026-12-13 21:05:00").empty());
    EXPECT_TRUE(bank::historyCells("").empty());
    EXPECT_TRUE(bank::historyCells("####").empty());
    // A fraction is rounded; blanks around a number are trimmed.
    EXPECT_EQ(bank::historyCells("a|b|c| 1499.6 |#")[3].text, "1,500");
}

TEST(BankHistory, RowsStopAtTheLimit) {
    std::string records;
    // One record more than the limit. At four cells a record, the size checked below shows that
    // the extra one is left out whole.
    for (int i = 0; i < bank::kMaxHistoryRows + 1; ++i)
        records += record("2026-12-13 21:05:00", "DEP", "x", "1000");
    const auto cells = bank::historyCells(records);
    ASSERT_EQ(cells.size(), static_cast<size_t>(4 * bank::kMaxHistoryRows));
    EXPECT_EQ(cells.back().row, bank::kMaxHistoryRows);
    // A flood of record ends alone writes nothing and ends.
    EXPECT_TRUE(bank::historyCells(std::string(1 << 20, '#')).empty());
    // Record ends count as rows even when they are empty. These have used up the limit before "1|"
    // comes, which would otherwise give a cell.
    EXPECT_EQ(bank::historyCells(std::string(3 * bank::kMaxHistoryRows, '#') + "1|").size(), 0u);
}

// No value means that the text is not an amount, which differs from 0: an empty box reads as 0.
// The largest accepted value is 2147483647, and one more is refused rather than wrapped.
TEST(BankAmounts, TypedAmountsAsSigned32Bit) {
    EXPECT_EQ(bank::typedAmount(""), 0);
    EXPECT_EQ(bank::typedAmount("0"), 0);
    EXPECT_EQ(bank::typedAmount("2000"), 2000);
    EXPECT_EQ(bank::typedAmount("2147483647"), 2147483647);
    EXPECT_EQ(bank::typedAmount("2147483648"), std::nullopt);
    EXPECT_EQ(bank::typedAmount("9999999999"), std::nullopt);
    // Its value is only 1, so it is the length of eleven digits that refuses it.
    EXPECT_EQ(bank::typedAmount("00000000001"), std::nullopt); // more than the box holds
    EXPECT_EQ(bank::typedAmount("12a"), std::nullopt);
    EXPECT_EQ(bank::typedAmount("-5"), std::nullopt);
}

TEST(BonusCaption, BuangKomaAndThePromotionPage) {
    // Undoes the grouping of either locale, since both signs are dropped wherever they stand.
    EXPECT_EQ(bank::buangKoma("1,250,000"), "1250000");
    EXPECT_EQ(bank::buangKoma("1.250.000"), "1250000");
    EXPECT_EQ(bank::buangKoma("1 250 000"), "1 250 000"); // only commas and dots go
    EXPECT_EQ(bank::buangKoma(",.,"), "");

    EXPECT_EQ(bank::promotionPage("https://mirelvanta.example"),
              "https://mirelvanta.example/promosi/infinitipoin");
    // Blanks around the address and its final slash go first, so the path is joined with a single
    // slash.
    EXPECT_EQ(bank::promotionPage(" http://10.0.0.2:8080/ "),
              "http://10.0.0.2:8080/promosi/infinitipoin");
    for (const char* bad :
         {"", "file:///etc", "javascript:alert(1)", "ftp://host", "mirelvanta.example", "https://"})
        EXPECT_EQ(bank::promotionPage(QString::fromLatin1(bad)), "") << bad;
}
