#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <string_view>

namespace mv::text {

// How a zero reads in an amount grouped by thousands: nothing at all, or "0".
enum class Zero { Empty, Digit };

// A whole number grouped by thousands with the group separator of the user's locale (always
// in threes, whatever the locale's own grouping).
QString groupedNumber(int64_t n, Zero zero);

// A text as an amount: a number (blanks around it allowed, a fraction rounded) is grouped as
// above; any other text is returned unchanged.
QString groupedText(std::string_view text, Zero zero);

// A date and time as the server writes them: "yyyy-MM-dd HH:mm[:ss]", ISO with "T", a date
// alone, or day first ("d/M/yyyy H:mm[:ss]", "d-M-yyyy H:mm:ss"). Invalid for anything else.
QDateTime serverDateTime(const QString& text);

} // namespace mv::text
