/*
 * Builds the 48 special-result keys into one shared table, looks them up by lobby character, and
 * turns kind codes into keys of the same form. InitJackpotKeys has to run before a lookup, as the
 * entries are empty strings until then.
 */
#include "client/game/jackpot_keys.h"

#include "protocol/table_list.h"

#include <cctype>

namespace mv::game {

namespace {
JackpotKeyTable& table() {
    static JackpotKeyTable t;
    return t;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Replaces a hand code ("sf"/"rf") found at position 0, 1 or 2 by its stem, keeping what
// stands before it. Returns false when it is not there.
bool replaceStem(std::string& text, std::string_view code, std::string_view stem) {
    for (size_t at = 0; at <= 2; ++at) {
        if (text.size() >= at + 2 && equalsNoCase(std::string_view(text).substr(at, 2), code)) {
            text = text.substr(0, at) + std::string(stem);
            return true;
        }
    }
    return false;
}
} // namespace

const JackpotKeyTable& JackpotKeys() {
    return table();
}

// Laid out as protocol::specialChar numbers the characters: by kind, row and variant.
void InitJackpotKeys() {
    static const char* const prefixes[] = {"", "m", "jp"};
    static const char* const stems[] = {"ROYAL", "5K", "STR", "4K"};
    JackpotKeyTable& t = table();
    // Three prefixes by four stems by four variants fill entries 1 to 48; entries 41 to 44, for
    // instance, are jpSTR three times and then jpSTRf.
    size_t i = 1;
    for (const char* prefix : prefixes) {
        for (const char* stem : stems) {
            const std::string key = std::string(prefix) + stem;
            t[i++] = key;
            t[i++] = key;
            t[i++] = key;
            t[i++] = key + "f";
        }
    }
}

std::string_view jackpotKeyForChar(unsigned char c) {
    if (c < protocol::kSpecialFirst || c > protocol::kSpecialLast)
        return {};
    return table()[c - (protocol::kSpecialFirst - 1u)];
}

std::string kindCodeToKey(std::string_view code) {
    std::string text(code);
    std::string suffix;
    if (!text.empty()) {
        // A last letter other than f is dropped, while an f also stays in the text, so 4Kf passes
        // through unchanged.
        if (text.back() == 'f')
            suffix = "f";
        else
            text.pop_back();
    }
    // replaceStem cuts off all that follows the code, the f included, so the f is put back here:
    // jSFf becomes jSTR, then jSTRf, and jpSTRf below.
    if (replaceStem(text, "sf", "STR") || replaceStem(text, "rf", "ROYAL"))
        text += suffix;
    if (!text.empty() && text[0] == 'j')
        text.replace(0, 1, "jp");
    if (text.size() >= 2 && equalsNoCase(std::string_view(text).substr(0, 2), "nj"))
        text.replace(0, 2, "m");
    return text;
}

} // namespace mv::game
