#include "protocol/message.h"

#include <cmath>

namespace mv::protocol {

struct SplitMessageImpl {
    static SplitText split(std::string_view text, int restField) {
        SplitText out;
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
            const size_t sep = n + 1 == restField ? std::string_view::npos : rest.find(';', start);
            if (sep == std::string_view::npos) {
                f.m_f[static_cast<size_t>(n++)] = rest.substr(start);
                break;
            }
            f.m_f[static_cast<size_t>(n++)] = rest.substr(start, sep - start);
            start = sep + 1;
        }
        f.m_count = n;
        return out;
    }
};

Fields Fields::of(std::initializer_list<std::string_view> values) {
    Fields f;
    for (std::string_view v : values) {
        if (f.m_count == kMaxFields)
            break;
        f.m_f[static_cast<size_t>(f.m_count++)] = v;
    }
    return f;
}

SplitText SplitMessage(std::string_view text, int restField) {
    return SplitMessageImpl::split(text, restField);
}

namespace {

struct NumberScan {
    double value = 0; // signed
    bool digits = false;
    size_t end = 0; // where the number stopped
};

size_t skipBlanks(std::string_view s, size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    return i;
}

// The number a field starts with: blanks, a sign, digits and a fraction.
NumberScan scanNumber(std::string_view s) {
    size_t i = skipBlanks(s, 0);
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    NumberScan n;
    double v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        n.digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        double scale = 0.1;
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10) {
            v += (s[i] - '0') * scale;
            n.digits = true;
        }
    }
    n.value = negative ? -v : v;
    n.end = i;
    return n;
}

} // namespace

double fieldNumber(std::string_view s) {
    const NumberScan n = scanNumber(s);
    return n.digits && std::isfinite(n.value) ? n.value : 0;
}

std::optional<int64_t> fieldWhole(std::string_view s) {
    const NumberScan n = scanNumber(s);
    // 2^62 keeps the double exact enough and far beyond any figure of the game.
    if (!n.digits || skipBlanks(s, n.end) != s.size() || std::fabs(n.value) > 4.6e18)
        return std::nullopt;
    return static_cast<int64_t>(std::nearbyint(n.value));
}

} // namespace mv::protocol
