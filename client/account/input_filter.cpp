/*
 * Decides, one typed character at a time, what a text box does with it, and offers two small
 * helpers for whole texts. filterTyped works from the box's rule alone: its switch settles the
 * unfiltered, quote-free and ASCII boxes, and class boxes go on to a chain of checks whose order
 * matters. No state is kept between calls.
 */
#include "client/account/input_filter.h"

#include "protocol/account_rules.h"

namespace mv::account {

namespace {
constexpr char16_t kBackspace = 8;
constexpr char16_t kCtrlC = 3;
constexpr char16_t kCtrlV = 22;
constexpr char16_t kCtrlX = 24;
constexpr char16_t kEnter = 13;

char16_t lower(char16_t c) {
    // 'Q' (81) becomes 'q' (113); letters outside ASCII stay as they are and so fail the Letters
    // test.
    return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c;
}

bool inClasses(unsigned classes, char16_t c) {
    const char16_t l = lower(c);
    return ((classes & BoxRule::Letters) && l >= 'a' && l <= 'z') ||
           ((classes & BoxRule::Digits) && c >= '0' && c <= '9') ||
           ((classes & BoxRule::Blank) && c == ' ') || ((classes & BoxRule::Slash) && c == '/') ||
           ((classes & BoxRule::Dot) && c == '.') || ((classes & BoxRule::Comma) && c == ',') ||
           ((classes & BoxRule::Underscore) && c == '_');
}
} // namespace

bool isPassingControl(char16_t c) {
    return c == kBackspace || c == kCtrlC || c == kCtrlV || c == kCtrlX;
}

Typed filterTyped(const BoxRule& rule, char16_t c) {
    using V = Typed::Verdict;
    switch (rule.kind) {
    case BoxRule::Kind::Everything: return {V::Pass, c};
    case BoxRule::Kind::NoQuotes:
        return (c == ';' || c == '\'' || c == '"') ? Typed{V::Drop, 0} : Typed{V::Pass, c};
    case BoxRule::Kind::Ascii:
        // The euro sign is code 128 of the code page.
        return (c < 128 || c == 0x20AC) ? Typed{V::Pass, c} : Typed{V::Drop, 0};
    case BoxRule::Kind::Classes: break;
    }
    // Tested before the classes, since no class holds a control code and these keys would be
    // dropped there.
    if (c == kBackspace || (rule.controlKeys && isPassingControl(c)))
        return {V::Pass, c};
    // Without enterInBox, Enter falls through to the class test and is dropped.
    if (c == kEnter && rule.enterInBox)
        return {V::Enter, c};
    if (!inClasses(rule.classes, c))
        return {V::Drop, 0};
    // Only characters already accepted get here: 'b' (98) is replaced by 'B' (66), while a typed
    // 'B' passes unchanged.
    if (rule.upperCase && c >= 'a' && c <= 'z')
        return {V::Replace, static_cast<char16_t>(c - 32)};
    return {V::Pass, c};
}

bool mixesDigitsAndOthers(const QString& s) {
    // Characters beyond Latin-1 become '?', which is not a digit either.
    const QByteArray bytes = s.toLatin1();
    return protocol::mixesDigitsAndOthers(
        std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

QString trimBlanks(const QString& s) {
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && s[from] == QLatin1Char(' '))
        ++from;
    // Stopping at from makes a text of blanks only come out empty.
    while (to > from && s[to - 1] == QLatin1Char(' '))
        --to;
    return s.mid(from, to - from);
}

} // namespace mv::account
