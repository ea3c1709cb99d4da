#pragma once

#include "protocol/game_facts.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

namespace mv::settings {

inline constexpr const char* kSettingsFileName = "mirelvanta.ini";
inline constexpr const char* kDefaultHost = "127.0.0.1";

struct ServerSettings {
    QString host = QString::fromLatin1(kDefaultHost);
    quint16 port = protocol::kDefaultPort;
    QByteArray protocolKey{
        protocol::kDefaultProtocolKey.data(),
        static_cast<qsizetype>(
            protocol::kDefaultProtocolKey.size())}; // the key's bytes on the wire
    // The same frames inside TLS (1.2 or later); off, the connection is plain TCP.
    bool tls = false;
    // The SHA-256 of the server certificate's public key (32 bytes); set, the certificate is
    // checked against it alone instead of the system's authorities.
    QByteArray tlsPin;
    // A TLS handshake not finished this long after the connection is made fails the attempt.
    int tlsHandshakeMs = 10000;
};

struct ServerSettingsResult {
    ServerSettings settings;
    QString error; // one line; empty when the settings are usable
    bool ok() const { return error.isEmpty(); }
};

// Reads the group "server" of the settings file (missing file or keys give the defaults);
// MIRELVANTA_SERVER_HOST, MIRELVANTA_SERVER_PORT, MIRELVANTA_SERVER_TLS and
// MIRELVANTA_SERVER_TLS_PIN in env override the file.
ServerSettingsResult loadServerSettings(const QString& iniPath, const QProcessEnvironment& env);

// The operator's own values, group "operator" of the settings file.
inline constexpr const char* kDefaultPromotionSite = "https://mirelvanta.example";
inline constexpr const char* kDefaultSponsorCode = "MIRELVANTA";
struct OperatorSettings {
    QString promotionSite = QString::fromLatin1(kDefaultPromotionSite); // key promotion_site
    // The sponsor of players who register from the login window; key sponsor_code.
    QString sponsorCode = QString::fromLatin1(kDefaultSponsorCode);
    // The public key that signs program updates, 64 hex digits; key update_key. Without it no
    // update is ever installed.
    QString updateKey;
};
// A missing file or key gives the default; a value that is not an http(s) address is kept
// and refused where it is used.
OperatorSettings loadOperatorSettings(const QString& iniPath);

// The settings file beside the running program.
QString programSettingsPath();
// A file beside the program.
QString programFilePath(const QString& name);

// A file of this name in the program directory marks an install that a package manager owns:
// nothing is written there at run time, and the programs in it are never replaced from inside.
inline constexpr const char* kSystemInstallMarker = "system-install";
bool isSystemInstall(const QString& programDir);
// Where a file that the player's runs write belongs: beside the program, or, in a system
// install, in the user's configuration folder (beside the class registry), made if missing.
QString userFilePath(const QString& programDir, const QString& name);
QString userFilePath(const QString& name); // for the running program

bool isUsableHost(const QString& host);

// A public key pin as written in the settings: 32 bytes in base64 or in 64 hex digits. Empty
// when the text is neither.
QByteArray parseTlsPin(const QString& text);

} // namespace mv::settings
