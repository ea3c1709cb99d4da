#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>

namespace mv::text {

// The wire and the files carry 8-bit text in one fixed single-byte code page (Windows-1252,
// the server's locale). These convert between it and Qt's strings.
QString fromAnsi(std::string_view bytes);
inline QString fromAnsi(const QByteArray& bytes) {
    return fromAnsi(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

// Characters without a place in the code page become '?'.
QByteArray toAnsi(const QString& text);

// True when every character of text has a place in the code page.
bool isAnsi(const QString& text);

} // namespace mv::text
