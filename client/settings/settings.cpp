/*
 * Builds the server connection settings and the operator's values from an ini file, and decides
 * where the player's files go. A server value starts as a built-in default, which the file and
 * then, for host, port and TLS, the environment may replace. Apart from a value split at commas,
 * refused while the file is read, only the final text is checked, so a bad port in the file does
 * no harm once a variable replaces it. Host, port and TLS texts travel with the name of their
 * source so that the error points at the right place.
 */
#include "client/settings/settings.h"

#include "client/text/ansi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace mv::settings {

namespace {

// Writes port only on success. At most five digits keep toInt far from overflow: "99999" still
// converts and is then refused by the range check.
bool parsePort(const QString& text, quint16& port) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 5)
        return false;
    for (QChar c : t) {
        // isDigit also accepts the digits of other scripts, which lie above '9'.
        if (!c.isDigit() || c.unicode() > '9')
            return false;
    }
    const int v = t.toInt();
    if (v < 1 || v > 65535)
        return false;
    port = static_cast<quint16>(v);
    return true;
}

// A value QSettings split at commas comes back as a list; the key and host never hold one.
bool readText(const QSettings& ini, const char* key, QString& out, QString& error) {
    // The key is looked up in the group the caller has opened. A missing key counts as success and
    // leaves the caller's default in out; false means error is set.
    const QVariant v = ini.value(QLatin1String(key));
    if (!v.isValid())
        return true;
    if (v.typeId() == QMetaType::QStringList) {
        error = QStringLiteral("%1: [server] %2 holds a comma; put the value in double quotes")
                    .arg(QLatin1String(kSettingsFileName), QLatin1String(key));
        return false;
    }
    out = v.toString();
    return true;
}

// The sources a value was read from, for the one-line error about it.
struct Source {
    QString text;
    QString name;
};

// The text starts empty, which the later checks take as TLS off or no pin.
Source fileKey(const char* key) {
    return {QString(), QStringLiteral("%1: [server] %2")
                           .arg(QLatin1String(kSettingsFileName), QLatin1String(key))};
}

} // namespace

QByteArray parseTlsPin(const QString& text) {
    const QString t = text.trimmed();
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (hex.match(t).hasMatch())
        return QByteArray::fromHex(t.toLatin1());
    // 32 bytes make 44 base64 characters, the last one padding, so the length test turns away a
    // pin written without it.
    const auto decoded =
        QByteArray::fromBase64Encoding(t.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == 32 && t.size() == 44)
        return decoded.decoded;
    return {};
}

bool isUsableHost(const QString& host) {
    if (host.isEmpty() || host.size() > 253)
        return false;
    QHostAddress addr;
    // Tried before the label rules because an IPv6 address such as "::1" has colons, which those
    // refuse.
    if (addr.setAddress(host))
        return true;
    // A DNS name: labels of letters, digits and hyphens, not starting or ending with '-'.
    const QStringList labels = host.split(QLatin1Char('.'));
    for (const QString& label : labels) {
        // Splitting "a..b" or "host." leaves an empty label, so doubled and trailing dots are
        // refused.
        if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-')) ||
            label.endsWith(QLatin1Char('-')))
            return false;
        for (QChar c : label) {
            const char16_t u = c.unicode();
            const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                            (u >= '0' && u <= '9') || u == '-';
            if (!ok)
                return false;
        }
    }
    return true;
}

// When error is set, settings may be partly filled, for instance with the port already stored, so
// callers must look at ok() first.
ServerSettingsResult loadServerSettings(const QString& iniPath, const QProcessEnvironment& env) {
    ServerSettingsResult r;
    QString host = r.settings.host;
    QString portText = QString::number(r.settings.port);
    QString key = QString::fromLatin1(protocol::kDefaultProtocolKey);
    QString portSource = QStringLiteral("%1: [server] port").arg(QLatin1String(kSettingsFileName));
    QString hostSource = QStringLiteral("%1: [server] host").arg(QLatin1String(kSettingsFileName));
    Source tls = fileKey("tls");
    Source pin = fileKey("tls_pin");

    if (QFileInfo::exists(iniPath)) {
        QSettings ini(iniPath, QSettings::IniFormat);
        if (ini.status() != QSettings::NoError) {
            r.error = QStringLiteral("%1: the file cannot be read").arg(iniPath);
            return r;
        }
        ini.beginGroup(QStringLiteral("server"));
        // A port with a comma comes back as a list, whose toString is empty, so parsePort refuses
        // it later.
        if (ini.contains(QStringLiteral("port")))
            portText = ini.value(QStringLiteral("port")).toString();
        if (!readText(ini, "host", host, r.error) || !readText(ini, "protocol_key", key, r.error) ||
            !readText(ini, "tls", tls.text, r.error) ||
            !readText(ini, "tls_pin", pin.text, r.error))
            return r;
    }
    // A variable that is present but empty still overrides: an empty host is then refused, not
    // replaced by the file's.
    if (env.contains(QStringLiteral("MIRELVANTA_SERVER_HOST"))) {
        host = env.value(QStringLiteral("MIRELVANTA_SERVER_HOST"));
        hostSource = QStringLiteral("MIRELVANTA_SERVER_HOST");
    }
    if (env.contains(QStringLiteral("MIRELVANTA_SERVER_PORT"))) {
        portText = env.value(QStringLiteral("MIRELVANTA_SERVER_PORT"));
        portSource = QStringLiteral("MIRELVANTA_SERVER_PORT");
    }
    // The same rule holds for both TLS values: an empty MIRELVANTA_SERVER_TLS turns off a "1" from
    // the file.
    for (auto [source, variable] :
         {std::pair{&tls, "MIRELVANTA_SERVER_TLS"}, std::pair{&pin, "MIRELVANTA_SERVER_TLS_PIN"}}) {
        const QString name = QLatin1String(variable);
        if (env.contains(name))
            *source = Source{env.value(name), name};
    }

    host = host.trimmed();
    if (!isUsableHost(host)) {
        r.error = QStringLiteral("%1: \"%2\" is not a host name or address").arg(hostSource, host);
        return r;
    }
    if (!parsePort(portText, r.settings.port)) {
        r.error =
            QStringLiteral("%1: \"%2\" is not a port number (1-65535)").arg(portSource, portText);
        return r;
    }
    // toAnsi would put '?' for a character outside the code page and so alter the key without
    // notice; the check has to come first. The key is not trimmed, so spaces in it count.
    if (key.isEmpty() || !text::isAnsi(key)) {
        r.error = QStringLiteral("%1: [server] protocol_key must be a non-empty single-byte text")
                      .arg(QLatin1String(kSettingsFileName));
        return r;
    }
    const QString tlsText = tls.text.trimmed();
    if (!tlsText.isEmpty() && tlsText != QLatin1String("0") && tlsText != QLatin1String("1")) {
        r.error = QStringLiteral("%1: \"%2\" is not 0 or 1").arg(tls.name, tlsText);
        return r;
    }
    // parseTlsPin answers empty for bad text, so blank text is sorted out beforehand: otherwise no
    // pin and a misspelt pin would look alike.
    if (!pin.text.trimmed().isEmpty()) {
        r.settings.tlsPin = parseTlsPin(pin.text);
        if (r.settings.tlsPin.isEmpty()) {
            r.error = QStringLiteral("%1: not a SHA-256 pin (44 characters of base64 or 64 hex "
                                     "digits)")
                          .arg(pin.name);
            return r;
        }
    }
    r.settings.tls = tlsText == QLatin1String("1");
    // A pin is a promise of TLS: it never quietly goes with a plain connection.
    if (!r.settings.tlsPin.isEmpty() && !r.settings.tls) {
        r.error = QStringLiteral("%1 is set but TLS is off; set %2 to 1").arg(pin.name, tls.name);
        return r;
    }
    r.settings.host = host;
    r.settings.protocolKey = text::toAnsi(key);
    return r;
}

OperatorSettings loadOperatorSettings(const QString& iniPath) {
    OperatorSettings out;
    if (!QFileInfo::exists(iniPath))
        return out;
    const QSettings ini(iniPath, QSettings::IniFormat);
    // A value with commas arrives as a list and is joined again, not refused as a server value is.
    // A key present but blank replaces the default with empty text.
    const QVariant site = ini.value(QStringLiteral("operator/promotion_site"));
    if (site.isValid())
        out.promotionSite = site.toStringList().join(QLatin1Char(',')).trimmed();
    // A code the sponsor box could not hold is cut to it, as the box would.
    const QVariant sponsor = ini.value(QStringLiteral("operator/sponsor_code"));
    if (sponsor.isValid())
        out.sponsorCode = sponsor.toStringList().join(QLatin1Char(',')).trimmed().left(20);
    out.updateKey = ini.value(QStringLiteral("operator/update_key")).toString().trimmed();
    return out;
}

QString programFilePath(const QString& name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

QString programSettingsPath() {
    return programFilePath(QLatin1String(kSettingsFileName));
}

bool isSystemInstall(const QString& programDir) {
    return QFileInfo::exists(QDir(programDir).filePath(QLatin1String(kSystemInstallMarker)));
}

QString userFilePath(const QString& programDir, const QString& name) {
    if (!isSystemInstall(programDir))
        return QDir(programDir).filePath(name);
    // Made here, as on an installed program's first start the folder may not be there yet.
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      QStringLiteral("/Mirelvanta"));
    // mkpath also succeeds when the folder exists, so this can run on every call.
    folder.mkpath(QStringLiteral("."));
    return folder.filePath(name);
}

QString userFilePath(const QString& name) {
    return userFilePath(QCoreApplication::applicationDirPath(), name);
}

} // namespace mv::settings
