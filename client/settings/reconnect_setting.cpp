/*
 * Reads and writes one on/off value in ini files. Reading asks the environment, then the player's
 * file, then the program's, and stops at the first that holds an answer; with none the value is
 * off. Writing does not go through QSettings, which would drop the file's comments, but edits the
 * lines as text and replaces the file through QSaveFile.
 */
#include "client/settings/reconnect_setting.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>
#include <optional>

namespace mv::settings {

namespace {
// No settings file is this large; reading one that is would only cost memory.
constexpr qint64 kIniMost = 1 << 20;

// The value in one file: nullopt when the file or the key is not there.
std::optional<bool> readIn(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() > kIniMost)
        return std::nullopt;
    const QSettings ini(path, QSettings::IniFormat);
    const QVariant v = ini.value(
        QStringLiteral("%1/%2").arg(QLatin1String(kReconnectGroup), QLatin1String(kReconnectKey)));
    if (!v.isValid())
        return std::nullopt;
    // A key that is there with another value, such as "true", is an answer of off, so the next
    // file is not asked.
    return v.toString().trimmed() == QLatin1String("1");
}

bool isGroupLine(const QString& line) {
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
}

bool isGroup(const QString& line, const char* name) {
    const QString t = line.trimmed();
    return isGroupLine(line) && t.mid(1, t.size() - 2).trimmed() == QLatin1String(name);
}

bool isKey(const QString& line, const char* key) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq > 0 && line.left(eq).trimmed() == QLatin1String(key);
}
} // namespace

bool loadReconnect(const QString& programIni, const QString& userIni,
                   const QProcessEnvironment& env) {
    // Other text in the variable, such as "yes", is passed over and the files decide.
    const QString given = env.value(QStringLiteral("MIRELVANTA_RECONNECT")).trimmed();
    if (given == QLatin1String("1") || given == QLatin1String("0"))
        return given == QLatin1String("1");
    if (const std::optional<bool> own = readIn(userIni))
        return *own;
    return readIn(programIni).value_or(false);
}

bool saveReconnect(const QString& userIni, bool on) {
    QStringList lines;
    QFile in(userIni);
    if (in.exists()) {
        // Giving up here keeps a file that cannot be read from being replaced by one holding this
        // key alone.
        if (in.size() > kIniMost || !in.open(QIODevice::ReadOnly))
            return false;
        lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
        in.close();
        // Kept, this empty item would add a blank line at each save, since the write below ends
        // with a line end of its own.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast(); // the file's last line end
    }
    const QString entry = QStringLiteral("%1=%2").arg(
        QLatin1String(kReconnectKey), on ? QStringLiteral("1") : QStringLiteral("0"));
    qsizetype group = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isGroup(lines[i], kReconnectGroup)) {
            group = i;
            break;
        }
    }
    if (group < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(QStringLiteral("[%1]").arg(QLatin1String(kReconnectGroup)));
        lines.append(entry);
    } else {
        qsizetype end = group + 1;
        while (end < lines.size() && !isGroupLine(lines[end]))
            ++end;
        bool replaced = false;
        for (qsizetype i = group + 1; i < end; ++i) {
            if (isKey(lines[i], kReconnectKey)) {
                // A key written twice leaves unclear which line counts: one is kept.
                if (replaced) {
                    // Removal pulls the later lines up by one, so i steps back to look at the line
                    // now in this place, and end shrinks with the list.
                    lines.removeAt(i--);
                    --end;
                } else {
                    lines[i] = entry;
                    replaced = true;
                }
            }
        }
        if (!replaced)
            lines.insert(group + 1, entry);
    }
    QSaveFile out(userIni);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    // Until commit succeeds the old file stays in place; commit also reports a write that failed
    // before it.
    return out.commit();
}

} // namespace mv::settings
