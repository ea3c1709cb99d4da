#pragma once

#include <QString>
#include <cstdint>

namespace mv::account {

// What a text box accepts of the characters typed into it.
struct BoxRule {
    enum Class : unsigned {
        Letters = 1, // a-z of either case, plain ASCII
        Digits = 2,
        Blank = 4,
        Slash = 8,
        Dot = 16,
        Comma = 32,
        Underscore = 64,
    };
    enum class Kind {
        Classes,    // only the classes above; Backspace, Ctrl+C, Ctrl+V, Ctrl+X pass
        NoQuotes,   // everything but ';', '\'' and '"'
        Everything, // no filter
        Ascii,      // codes up to 128 of the code page; everything above is dropped
    };
    Kind kind = Kind::Everything;
    unsigned classes = 0;
    bool upperCase = false;     // letters are made upper case
    bool enterInBox = false;    // Enter is the box's own key (moves on or submits)
    bool decoyWhenEmpty = true; // the decoy burst also runs when the box has just emptied
    bool decoy = true;          // every change of the text runs the decoy burst
    bool controlKeys = true;    // Ctrl+C, Ctrl+V and Ctrl+X pass (Backspace always does)
};

// The boxes of the account windows, as their windows declare them.
namespace boxes {
using C = BoxRule::Class;
inline constexpr BoxRule LoginUserName{BoxRule::Kind::Classes, C::Letters | C::Digits | C::Blank,
                                       false, false, false};
inline constexpr BoxRule LoginPassword{BoxRule::Kind::NoQuotes, 0, false, false, false};
inline constexpr BoxRule Nickname{BoxRule::Kind::Classes, C::Letters | C::Digits | C::Blank, true};
inline constexpr BoxRule RegisterPassword{BoxRule::Kind::Classes, C::Letters | C::Digits | C::Blank,
                                          false};
inline constexpr BoxRule AccountNumber{BoxRule::Kind::Classes, C::Digits, false};
inline constexpr BoxRule Phone{BoxRule::Kind::Classes, C::Digits | C::Blank, false};
inline constexpr BoxRule AccountHolder{BoxRule::Kind::Classes, C::Letters | C::Blank | C::Slash,
                                       true};
inline constexpr BoxRule Sponsor{BoxRule::Kind::Classes,
                                 C::Letters | C::Digits | C::Blank | C::Dot | C::Comma, true};
inline constexpr BoxRule Email{BoxRule::Kind::Everything, 0, false};
inline constexpr BoxRule ChatMessage{BoxRule::Kind::Ascii, 0, false, true};
inline constexpr BoxRule ChangePassword{BoxRule::Kind::Classes,
                                        C::Letters | C::Digits | C::Underscore, false, true};
// The bank windows: the password takes any character; the amount only digits, typed.
inline constexpr BoxRule BankPassword{BoxRule::Kind::Everything, 0, false, true};
inline constexpr BoxRule BankAmount{
    BoxRule::Kind::Classes, C::Digits, false, true, true, false, false};
inline constexpr BoxRule BankPhone{BoxRule::Kind::Classes, C::Digits, false, true};
inline constexpr BoxRule BankReceiver{
    BoxRule::Kind::Classes, C::Letters | C::Digits | C::Blank, false, true, true, false};
} // namespace boxes

// A typed character's fate.
struct Typed {
    enum class Verdict { Pass, Drop, Replace, Enter };
    Verdict verdict = Verdict::Pass;
    char16_t ch = 0; // the character to put in the box for Replace
};

// The control keys that pass through a filtered box: Backspace and Ctrl+C/V/X, so pasted
// text is never filtered. A box without control keys lets only Backspace through.
bool isPassingControl(char16_t c);

Typed filterTyped(const BoxRule& rule, char16_t c);

// True when the text holds at least one digit ("0" to "9") and at least one other character.
bool mixesDigitsAndOthers(const QString& s);

// The text without its leading and trailing blanks (only blanks: the boxes hold no other
// white space worth trimming).
QString trimBlanks(const QString& s);

} // namespace mv::account
