/*
 * Reads the sync's "key = value" file into a SyncConfig, refusing the first bad line with a
 * ConfigError that names the file and the line, and derives the paths of sync.conf and of the
 * sync's notes from the database path.
 */
#include "sync/SyncConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kavlo::sync {

namespace {

// Bounds for "every", inclusive: five seconds up to one day.
constexpr int kMinEverySeconds = 5;
constexpr int kMaxEverySeconds = 24 * 3600;

[[noreturn]] void Refuse(const QString& name, int line, const QString& message)
{
    throw ConfigError(QStringLiteral("%1:%2: %3").arg(name).arg(line).arg(message).toStdString());
}

} // namespace

SyncConfig SyncConfig::Read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ConfigError(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
    return Parse(QString::fromUtf8(file.readAll()), path);
}

SyncConfig SyncConfig::Parse(const QString& text, const QString& name)
{
    SyncConfig config;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming also drops the '\r' of a file with CRLF line ends.
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Splits at the first '=' only, so a connection string keeps its own: "central = host=a
        // dbname=b" gives the value "host=a dbname=b".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            Refuse(name, i + 1, QStringLiteral("expected \"key = value\", not \"%1\"").arg(line));
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // A key given twice takes its later line.
        if (key == u"central") {
            config.central = value;
        } else if (key == u"password_file") {
            config.passwordFile = value;
        } else if (key == u"every") {
            bool ok = false;
            // toInt refuses text such as "60s" or "1.5", and the range check then refuses, for
            // example, 3.
            config.everySeconds = value.toInt(&ok);
            if (!ok || config.everySeconds < kMinEverySeconds || config.everySeconds > kMaxEverySeconds)
                Refuse(name, i + 1, QStringLiteral("every must be a number of seconds from %1 to %2, not \"%3\"")
                                        .arg(kMinEverySeconds).arg(kMaxEverySeconds).arg(value));
        } else {
            Refuse(name, i + 1, QStringLiteral("unknown key \"%1\" (known: central, password_file, every)").arg(key));
        }
    }
    // Checked after the whole file is read, so this message carries no line number.
    if (config.central.isEmpty())
        throw ConfigError(QStringLiteral("%1: no \"central = ...\" line naming the central database").arg(name).toStdString());
    return config;
}

QString SyncConfig::DefaultPath(const QString& databasePath)
{
    // "/data/loader.db" gives "/data/sync.conf".
    return QFileInfo(databasePath).dir().filePath(QStringLiteral("sync.conf"));
}

QString StatePathFor(const QString& databasePath)
{
    const QFileInfo file(databasePath);
    // completeBaseName drops only the last suffix: "loader.v2.db" gives "loader.v2-sync.db".
    return file.dir().filePath(file.completeBaseName() + QStringLiteral("-sync.db"));
}

} // namespace kavlo::sync
