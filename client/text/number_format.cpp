#include "client/text/number_format.h"

#include "client/text/ansi.h"
#include "protocol/message.h"

#include <QLocale>
#include <array>

namespace mv::text {

QString groupedNumber(int64_t n, Zero zero) {
    if (n == 0)
        return zero == Zero::Digit ? QStringLiteral("0") : QString();
    const QString separator = QLocale().groupSeparator();
    // Built from the unsigned magnitude so the most negative value has one too.
    const uint64_t magnitude =
        n < 0 ? uint64_t{0} - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    const QString digits = QString::number(magnitude);
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return n < 0 ? QLatin1Char('-') + out : out;
}

QDateTime serverDateTime(const QString& text) {
    static const std::array<const char*, 8> forms = {
        "yyyy-MM-dd HH:mm:ss",
        "yyyy-MM-dd HH:mm",
        "yyyy-MM-ddTHH:mm:ss",
        "yyyy-MM-dd",
        "d/M/yyyy H:mm:ss",
        "d/M/yyyy H:mm",
        "d/M/yyyy",
        "d-M-yyyy H:mm:ss",
    };
    const QString t = text.trimmed();
    // Every form is digits and these marks: anything else is no time, known before eight
    // tries of the toolkit's parser.
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (!(u >= '0' && u <= '9') && u != '-' && u != '/' && u != ':' && u != ' ' && u != 'T')
            return {};
    }
    for (const char* form : forms) {
        const QDateTime when = QDateTime::fromString(t, QLatin1String(form));
        if (when.isValid())
            return when;
    }
    return {};
}

QString groupedText(std::string_view text, Zero zero) {
    if (const std::optional<int64_t> n = protocol::fieldWhole(text))
        return groupedNumber(*n, zero);
    return fromAnsi(text);
}

} // namespace mv::text
