/*
 * Pins the text forms of play history and special hands, and the words the client shows for them.
 * The first two tests encode records, compare the exact string, then decode it again without its
 * prefix and go on to short, empty and oversized input. The last two turn result and kind codes
 * into labels, keys and padded lines. The default QLocale is the one piece of global state
 * touched, and the last test sets it before each check that depends on it.
 */
#include "client/game/jackpot_keys.h"
#include "client/history/history.h"
#include "client/history/specials.h"
#include "protocol/history.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace mv;

TEST(HistoryReplies, RecordsFieldsAndLimits) {
    using protocol::HistoryRecord;
    const std::vector<HistoryRecord> sent = {
        {"13-12 21:05:09", "12", "200", "1400", "1000", "2200", "1|14|27|40|53|2|3", "5"},
        {"13-12 21:06:00", "12", "50", "0", "2200", "2150", "55|55|55|55|55|55|55", "0"},
    };
    const std::string text = protocol::encodeHistory(sent);
    EXPECT_EQ(text, "his:13-12 21:05:09;12;200;1400;1000;2200;1|14|27|40|53|2|3;5*"
                    "13-12 21:06:00;12;50;0;2200;2150;55|55|55|55|55|55|55;0");
    // decodeHistory takes the body alone, so the four characters of "his:" are cut off first. The
    // second argument is the most records it returns.
    const auto back = protocol::decodeHistory(std::string_view(text).substr(4), 100);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].creditAfter, "2150");
    EXPECT_EQ(back[0].cards, "1|14|27|40|53|2|3");
    EXPECT_EQ(back[0].result, "5");

    EXPECT_TRUE(protocol::decodeHistory("", 100).empty());
    // A short record has its missing fields empty; extra fields are not read.
    const auto shortRecord = protocol::decodeHistory("a;b;c", 100);
    // Stops the test here on a wrong count, since the next lines index the vector.
    ASSERT_EQ(shortRecord.size(), 1u);
    EXPECT_EQ(shortRecord[0].bet, "c");
    EXPECT_EQ(shortRecord[0].result, "");
    // The eighth value is the result, so the ninth is dropped.
    EXPECT_EQ(protocol::decodeHistory("1;2;3;4;5;6;7;8;9", 100)[0].result, "8");
    // A '*' after the last record makes one empty record more.
    EXPECT_EQ(protocol::decodeHistory("a*", 100).size(), 2u);
    // The limit, at it and past it.
    std::string many;
    // Builds "0*1*2*3*4". A limit of 4 keeps the records from the front, so the last one left has
    // time "3".
    for (int i = 0; i < 5; ++i)
        many += (i ? "*" : "") + std::to_string(i);
    EXPECT_EQ(protocol::decodeHistory(many, 5).size(), 5u);
    EXPECT_EQ(protocol::decodeHistory(many, 4).size(), 4u);
    EXPECT_EQ(protocol::decodeHistory(many, 4).back().time, "3");

    // The hand number comes first, the first flag adds "|1", and the second adds "|J" with the
    // hand again: 2 with both gives "2|1|J2".
    EXPECT_EQ(protocol::historyResultCode(5, false, false), "5");
    EXPECT_EQ(protocol::historyResultCode(4, true, false), "4|1");
    EXPECT_EQ(protocol::historyResultCode(2, true, true), "2|1|J2");
}

TEST(HistoryReplies, SpecialRecordsAndCardCodes) {
    using protocol::SpecialRecord;
    const std::string text = protocol::encodeSpecials(
        {{"2026-12-13 21:05:09", "jRFx", "budi", "200", "44000", "1|10|11|12|13|2|3"},
         {"2026-12-13 22:00:00", "NJ4Kf", "dewi", "50", "2500", "4|17|30|43|5|6|7"}});
    // Fields are split by '#' and records by ';', which leaves '|' free for the cards inside a
    // field.
    EXPECT_EQ(text, "c:2026-12-13 21:05:09#jRFx#budi#200#44000#1|10|11|12|13|2|3;"
                    "2026-12-13 22:00:00#NJ4Kf#dewi#50#2500#4|17|30|43|5|6|7");
    const auto back = protocol::decodeSpecials(std::string_view(text).substr(2));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].kind, "NJ4Kf");
    EXPECT_EQ(back[1].cards, "4|17|30|43|5|6|7");
    // The last field runs to the end of its record; empty records are skipped.
    const auto odd = protocol::decodeSpecials(";;t#k#p#b#s#1|2#x;;");
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_EQ(odd[0].cards, "1|2#x");
    EXPECT_TRUE(protocol::decodeSpecials("").empty());
    // One record more than the cap. The ';' after the last one adds no record, so the cap alone
    // decides the count.
    std::string many;
    for (size_t i = 0; i < protocol::kMaxSpecialRecords + 1; ++i)
        many += "t#RFx#p#1#1#1;";
    EXPECT_EQ(protocol::decodeSpecials(many).size(), protocol::kMaxSpecialRecords);

    EXPECT_EQ(protocol::cardCodes("1|14|27|40|53|2|55"),
              (std::array<int, 7>{1, 14, 27, 40, 53, 2, 55}));
    // A bad code becomes 0 and keeps its place: the text, the empty field, 300 and -2 all turn to
    // 0, as do the two positions not sent.
    EXPECT_EQ(protocol::cardCodes("1|x||300|-2"), (std::array<int, 7>{1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(protocol::cardCodes(""), (std::array<int, 7>{}));
}

TEST(GameHistory, ResultTexts) {
    struct Case {
        const char* code;
        const char* text;
    };
    // The length of the code picks the reading. Five characters or more mean a jackpot, with the
    // hand in the last character; exactly three ending in "|1" add MURNI; otherwise the leading
    // number names the hand.
    const Case cases[] = {
        {"5", "FULL HOUSE"},
        {"0", "NONE"},
        {"10", "ACE PAIR"},
        {"4|1", "4 OF A KIND MURNI"},
        {"9|1", "TWO PAIR MURNI"},
        {"10|1", "ACE PAIR"},   // four characters: no MURNI
        {"4|0", "4 OF A KIND"}, // three characters, not ending in "|1"
        {"4|1|J4", "JACKPOT 4 OF A KIND"},
        {"xxxx2", "JACKPOT 5 OF A KIND"}, // five characters: the last one is the hand
        // A code that begins with no number is the hand of 0.
        {"1|1|J", "JACKPOT NONE"},
        {"", "NONE"},
        {"x|1", "NONE MURNI"},
        {"|1|", "NONE"},
        {"12", ""}, // a number that names no hand
        {"7abc", "STRAIGHT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(history::resultText(c.code), QString::fromLatin1(c.text)) << c.code;
    EXPECT_EQ(history::handName(11), "");
    EXPECT_EQ(history::handName(-1), "");
}

TEST(SpecialList, LabelsLinesAndKeys) {
    struct Case {
        const char* code;
        const char* label;
        const char* key;
    };
    // The label ignores the final letter, while the key drops an 'x' and keeps an 'f'. Keys also
    // spell RF as ROYAL and SF as STR, and turn the NJ prefix, in either case, into "m".
    const Case cases[] = {
        {"jRFx", "JP RF", "jpROYAL"},
        {"j5Kx", "JP 5K", "jp5K"},
        {"jSFf", "JP SF", "jpSTRf"},
        {"j4Kf", "JP 4K", "jp4Kf"},
        {"NJRFx", "M  RF", "mROYAL"},
        {"NJ5Kf", "M  5K", "m5Kf"},
        {"NJSFx", "M  SF", "mSTR"},
        {"nj4Kx", "M  4K", "m4K"},
        {"RFx", "RF", "ROYAL"},
        {"5Kx", "5K", "5K"},
        {"SFf", "SF", "STRf"},
        {"4Kx", "4K", "4K"},
        {"J4Kx", "", "J4K"}, // the jackpot prefix only in lower case
        {"xx", "", "x"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(history::specialKindLabel(c.code), QString::fromLatin1(c.label)) << c.code;
        EXPECT_EQ(game::kindCodeToKey(c.code), c.key) << c.code;
    }
    // The label is padded to six characters and the bet right-aligned in four, ten in all. A
    // five-digit bet is not cut but makes the line eleven long.
    EXPECT_EQ(history::specialListLine("JP RF", "50"), "JP RF   50");
    EXPECT_EQ(history::specialListLine("RF", "100"), "RF     100");
    EXPECT_EQ(history::specialListLine("M  4K", "1000"), "M  4K 1000");
    EXPECT_EQ(history::specialListLine("", "5"), "         5");
    EXPECT_EQ(history::specialListLine("SF", "12345"), "SF    12345"); // longer than the grammar

    history::SpecialEntry e;
    e.Time = "2026-03-04 07:08:09";
    e.Kind = "jpROYAL";
    e.Player = "budi";
    e.Bet = "200";
    e.Score = "1234567";
    // The score is grouped by the default locale, so it is fixed here to get commas whatever the
    // machine's settings.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(history::specialLabels(e, " 12 "),
              (history::SpecialLabels{"MEJA  : 12", "NAMA  : budi", "JAM   : 04-03 07:08:09",
                                      "TIPE  : jpROYAL", "BET   : 200", "SCORE : 1,234,567"}));
    // The same score now has dots, while the time keeps its day-month order.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    e.Time = "2026-12-13 23:59:59";
    EXPECT_EQ(history::specialLabels(e, "12").score, "SCORE : 1.234.567");
    EXPECT_EQ(history::specialLabels(e, "12").time, "JAM   : 13-12 23:59:59");
    QLocale::setDefault(QLocale::c());
    // A score of "0" shows as blank, and a time that is no date is shown unchanged.
    e.Score = "0";
    e.Time = "kemarin";
    EXPECT_EQ(history::specialLabels(e, "12").score, "SCORE : ");
    EXPECT_EQ(history::specialLabels(e, "12").time, "JAM   : kemarin");
    EXPECT_EQ(history::emptySpecialLabels("7"),
              (history::SpecialLabels{"MEJA  : 7",
                                      "NAMA  : ", "JAM   : ", "TIPE  : ", "BET   : ", "SCORE : "}));
}
