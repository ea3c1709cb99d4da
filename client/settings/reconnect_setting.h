#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace mv::settings {

// Whether the program, having lost its connection at the table, tries to get back in by
// itself: key reconnect of the group [client] of mirelvanta.ini, "1" on and anything else off.
// The player's own file has the last word over the program's; the options window writes there.
inline constexpr const char* kReconnectGroup = "client";
inline constexpr const char* kReconnectKey = "reconnect";

// MIRELVANTA_RECONNECT in env ("1" or "0") overrides both, as the server's variables do.
bool loadReconnect(const QString& programIni, const QString& userIni,
                   const QProcessEnvironment& env = QProcessEnvironment());
// Sets the one key and leaves every other line of the file as it was (the operator's comments
// among them); false when the file cannot be written or is too large to be a settings file.
bool saveReconnect(const QString& userIni, bool on);

} // namespace mv::settings
