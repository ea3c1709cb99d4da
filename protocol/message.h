#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace mv::protocol {

inline constexpr int kMaxFields = 25;

// The fields of one received message, numbered from 1. Fields the message does not carry
// read as empty texts. Views point into the message text, which outlives the handler call.
class Fields {
public:
    std::string_view operator[](int i) const {
        const auto idx = static_cast<size_t>(i - 1); // 0 and below wrap to huge values
        return (idx < static_cast<size_t>(m_count) && idx < m_f.size()) ? m_f[idx]
                                                                        : std::string_view{};
    }
    int count() const { return m_count; }
    // Keeps fields 1..n; a handler is passed only the fields it takes.
    void limitTo(int n) {
        if (n < m_count)
            m_count = n < 0 ? 0 : n;
    }

    static Fields of(std::initializer_list<std::string_view> values);

private:
    friend struct SplitMessageImpl;
    std::array<std::string_view, kMaxFields> m_f{};
    int m_count = 0;
};

struct SplitText {
    std::string_view head; // as received; empty when the text has no colon
    Fields fields;
};

// Splits "head:f1;f2;..." at the first colon and then at every ';'. Later colons belong to
// the fields; fields past the 25th are dropped. With restField n (1..25), field n takes the
// rest of the text, ';' and all.
SplitText SplitMessage(std::string_view text, int restField = 0);

using Text = std::string_view;

// A whole number as a field.
inline std::string number(long long v) {
    return std::to_string(v);
}

// A message type names its head (kHead, without the colon) and its fields in field order
// (fields(), pointers to Text members); both programs encode and decode through it.
// "head:f1;f2;..." from a message's fields.
template <typename Message> std::string encode(const Message& m) {
    std::string out(Message::kHead);
    out.push_back(':');
    bool first = true;
    for (auto member : Message::fields()) {
        if (!first)
            out.push_back(';');
        out.append(m.*member);
        first = false;
    }
    return out;
}

// A message's fields from a split message; fields it did not carry are empty.
template <typename Message> Message decode(const Fields& f) {
    Message m{};
    int i = 1;
    for (auto member : Message::fields())
        m.*member = f[i++];
    return m;
}

template <typename Message> constexpr int fieldCount() {
    return static_cast<int>(Message::fields().size());
}

// A message without fields.
template <typename Message> constexpr std::array<Text Message::*, 0> noFields() {
    return {};
}

// The numeric value of a field the way the server's figures are read: optional blanks, an
// optional sign, digits and an optional fraction; anything else (or nothing) counts as 0.
double fieldNumber(std::string_view field);

// A field that must hold a number, rounded to a whole one (halves to even) and checked
// against the range of T: nothing when it is empty, not a number or out of range.
std::optional<int64_t> fieldWhole(std::string_view field);
template <typename T> std::optional<T> fieldWholeAs(std::string_view field) {
    const std::optional<int64_t> v = fieldWhole(field);
    if (!v || *v < std::numeric_limits<T>::min() || *v > std::numeric_limits<T>::max())
        return std::nullopt;
    return static_cast<T>(*v);
}

} // namespace mv::protocol
