/*
 * Checks the client's text conversions: single-byte text to Unicode and back, numbers to grouped
 * digits, and server time strings to QDateTime. Grouping follows the process-wide default QLocale,
 * so that test switches the default and puts the C locale back at its end. Times are checked
 * twice, against a fixed verdict and against a plain loop over Qt's own parser.
 */
#include "client/text/ansi.h"
#include "client/text/number_format.h"

#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>

using namespace mv::text;

TEST(Ansi, RoundTripsTheSingleByteCodePage) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    const QString text = fromAnsi(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(text[0x80], QChar(0x20AC)); // euro sign
    EXPECT_EQ(text[0xE9], QChar(0xE9));
    // The explicit length matters: the first byte is NUL, so an array built from a C string would
    // be empty.
    EXPECT_EQ(toAnsi(text), QByteArray(all.data(), 256));
    EXPECT_EQ(toAnsi(QString::fromUtf8("a\xe2\x98\x83z")), "a?z"); // no place for a snowman
    EXPECT_FALSE(isAnsi(QString::fromUtf8("\xe2\x98\x83")));
    EXPECT_TRUE(isAnsi("q#47]!%"));
}

TEST(NumberFormat, GroupedByThousandsWithTheLocalesSeparator) {
    struct Case {
        int64_t n;
        const char* empty; // zero shows nothing
        const char* digit; // zero shows "0"
    };
    // INT64_MIN has no positive counterpart in 64 bits, so code that negates a number before
    // grouping its digits would overflow on it.
    const Case cases[] = {
        {0, "", "0"},
        {999, "999", "999"},
        {1000, "1,000", "1,000"},
        {25000, "25,000", "25,000"},
        {999999, "999,999", "999,999"},
        {1000000, "1,000,000", "1,000,000"},
        {1250000, "1,250,000", "1,250,000"},
        {-1500, "-1,500", "-1,500"},
        {INT64_MIN, "-9,223,372,036,854,775,808", "-9,223,372,036,854,775,808"},
    };
    QLocale::setDefault(QLocale::c());
    for (const Case& c : cases) {
        EXPECT_EQ(groupedNumber(c.n, Zero::Empty), c.empty) << c.n;
        EXPECT_EQ(groupedNumber(c.n, Zero::Digit), c.digit) << c.n;
    }
    // Another separator, and threes even where the locale groups otherwise.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(groupedNumber(1250000, Zero::Digit), "1.250.000");
    QLocale::setDefault(QLocale(QLocale::Hindi, QLocale::India));
    // Indian grouping would give 12, 50, 000. The separator comes from the locale, so only the
    // groups of three are fixed here.
    EXPECT_EQ(groupedNumber(1250000, Zero::Digit),
              QStringList({"1", "250", "000"}).join(QLocale().groupSeparator()));
    QLocale::setDefault(QLocale::c());

    // Texts: numbers are grouped (fractions rounded), anything else stands.
    EXPECT_EQ(groupedText("98000", Zero::Digit), "98,000");
    EXPECT_EQ(groupedText(" 12500 ", Zero::Digit), "12,500");
    EXPECT_EQ(groupedText("0", Zero::Empty), "");
    // Empty text is not zero: it stays empty even with Zero::Digit.
    EXPECT_EQ(groupedText("", Zero::Digit), "");
    EXPECT_EQ(groupedText("1499.5", Zero::Digit), "1,500");
    EXPECT_EQ(groupedText("12abc", Zero::Digit), "12abc");
    // Beyond the range of a double, about 1.8e308, so the text stands.
    EXPECT_EQ(groupedText("1e400", Zero::Digit), "1e400");
}

// The server's times in each form it may write them; the quick refusal of other characters
// gives what the toolkit's parser alone would have given, for near misses too.
TEST(NumberFormat, ServerTimesReadAsTheToolkitReadsThem) {
    const auto toolkit = [](const QString& text) {
        for (const char* form :
             {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd",
              "d/M/yyyy H:mm:ss", "d/M/yyyy H:mm", "d/M/yyyy", "d-M-yyyy H:mm:ss"}) {
            const QDateTime when = QDateTime::fromString(text.trimmed(), QLatin1String(form));
            if (when.isValid())
                return when;
        }
        return QDateTime();
    };
    struct Case {
        const char* text;
        bool valid;
    };
    // 2027 is no leap year, and hour 24 is out of range: both strings hold only ordinary
    // characters, so it takes real parsing to refuse them.
    for (const Case c : {
             Case{"2027-01-03 23:59:58", true},
             Case{" 2027-01-03 23:59 ", true},
             Case{"2027-01-03T00:00:00", true},
             Case{"2027-01-03", true},
             Case{"3/1/2027 9:05:01", true},
             Case{"3/1/2027 9:05", true},
             Case{"3/1/2027", true},
             Case{"3-1-2027 9:05:01", true},
             Case{"2027-02-29", false},
             Case{"2027-01-03 24:00:00", false},
             Case{"+2027-01-03", false},
             Case{"2027-01-03\t10:00", false},
             Case{"2027-01-03 10:00:00Z", false},
             Case{"２０２７-01-03", false},
             Case{"2027-01-03 10:00:00.5", false},
             Case{"", false},
             Case{"x", false},
             Case{"2027-01-03 10:00:00 WIB", false},
         }) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        const QDateTime read = serverDateTime(text);
        // Checked apart from the comparison below, because Qt counts two invalid values as equal:
        // a good time refused by both readers would pass there.
        EXPECT_EQ(read.isValid(), c.valid);
        EXPECT_EQ(read, toolkit(text));
    }
}
