/*
 * Cuts a message into its head and semicolon-separated fields, and turns field texts into numbers.
 * The two number readers differ in strictness: fieldNumber takes the leading number and falls back
 * to 0, while fieldWhole wants the whole text to be a number and otherwise returns nothing.
 */
#include "client/net/message.h"

#include <cmath>

namespace mv::net {

struct SplitMessageImpl {
    static SplitText split(std::string_view text) {
        SplitText out;
        // Only the first colon divides, so "s:Ann;10:30" gives the head "s" and the fields "Ann"
        // and "10:30".
        const size_t colon = text.find(':');
        if (colon == std::string_view::npos)
            return out;
        out.head = text.substr(0, colon);
        std::string_view rest = text.substr(colon + 1);
        Fields& f = out.fields;
        // A message "h:" carries one empty field; with fields missing, handlers still read
        // empty texts, so the count only matters for the surplus cut.
        size_t start = 0;
        int n = 0;
        while (n < kMaxFields) {
            const size_t sep = rest.find(';', start);
            if (sep == std::string_view::npos) {
                f.m_f[static_cast<size_t>(n++)] = rest.substr(start);
                break;
            }
            f.m_f[static_cast<size_t>(n++)] = rest.substr(start, sep - start);
            // After a trailing semicolon start equals rest.size(), which substr allows, so "a;b;"
            // yields a third, empty field.
            start = sep + 1;
        }
        f.m_count = n;
        return out;
    }
};

Fields Fields::of(std::initializer_list<std::string_view> values) {
    Fields f;
    for (std::string_view v : values) {
        // Values beyond kMaxFields are dropped, as in the split.
        if (f.m_count == kMaxFields)
            break;
        f.m_f[static_cast<size_t>(f.m_count++)] = v;
    }
    return f;
}

SplitText SplitMessage(std::string_view text) {
    return SplitMessageImpl::split(text);
}

double fieldNumber(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    double v = 0;
    bool digits = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        double scale = 0.1;
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            v += (s[i] - '0') * scale;
            scale /= 10;
            digits = true;
        }
    }
    // A text without digits gives 0, and so does one long enough to overflow to infinity. Trailing
    // text is ignored: "12abc" gives 12.
    if (!digits || !std::isfinite(v))
        return 0;
    return negative ? -v : v;
}

std::optional<int64_t> fieldWhole(std::string_view s) {
    size_t i = 0;
    auto blanks = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
    };
    blanks();
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    // Marks where digits may start, so that a lone sign is refused while ".5" still passes through
    // its fraction.
    const size_t digitsFrom = i;
    double v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        v = v * 10 + (s[i] - '0');
    bool anyDigit = i > digitsFrom;
    if (i < s.size() && s[i] == '.') {
        double scale = 0.1;
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10) {
            v += (s[i] - '0') * scale;
            anyDigit = true;
        }
    }
    blanks();
    // 2^62 keeps the double exact enough and far beyond any figure of the game.
    if (!anyDigit || i != s.size() || v > 4.6e18)
        return std::nullopt;
    // The limit above also stops infinity, so the cast fits int64_t. In the default rounding mode
    // halves go to the even neighbour: "2.5" gives 2, "3.5" gives 4.
    const double r = std::nearbyint(negative ? -v : v);
    return static_cast<int64_t>(r);
}

} // namespace mv::net
