/*
 * Manages the backups folder beside a database file and its daily copies. Every path comes from
 * the folder and base name fixed in the constructor: base-yyyy-MM-dd.db for a copy, with a
 * process-id suffix for a copy still being written. days() finds copies by the exact name pattern,
 * and newest() and prune() build on it. ensureExists creates the folder with its parent's
 * permission bits, and prune removes surplus copies and stale part files.
 */
#include "store/BackupFolder.h"

#include "store/SqliteError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace kavlo::store {

namespace {

const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

BackupFolder::BackupFolder(const QString& databasePath)
{
    const QFileInfo db(databasePath);
    m_dir = QDir(db.absolutePath()).filePath(QStringLiteral("backups"));
    // completeBaseName keeps every dot but the last, so a.b.db gives the base a.b.
    m_base = db.completeBaseName();
}

QString BackupFolder::fileFor(QDate day) const
{
    // The yyyy-MM-dd form lets days() parse the day back out of the name.
    return QDir(m_dir).filePath(m_base + QLatin1Char('-') + day.toString(kDayFormat) + QStringLiteral(".db"));
}

QString BackupFolder::partFileFor(QDate day) const
{
    // The process id keeps two programs on one file from sharing a part file.
    return fileFor(day) + QStringLiteral(".part-") + QString::number(QCoreApplication::applicationPid());
}

std::vector<QDate> BackupFolder::days() const
{
    // The base is escaped so that dots in it match literally, and the anchored .db$ keeps part
    // files, which go on after .db, out of the list.
    const QRegularExpression name(QStringLiteral("^%1-(\\d{4}-\\d{2}-\\d{2})\\.db$")
                                      .arg(QRegularExpression::escape(m_base)));
    std::vector<QDate> found;
    // QDir::Hidden keeps names that start with a dot, which a database named with a leading dot
    // produces.
    const QStringList files = QDir(m_dir).entryList(QDir::Files | QDir::Hidden);
    for (const QString& file : files) {
        const auto match = name.match(file);
        if (!match.hasMatch())
            continue;
        // A name of the right shape that is not a real date, such as month 13, fails isValid and
        // is skipped.
        const QDate day = QDate::fromString(match.captured(1), kDayFormat);
        if (day.isValid())
            found.push_back(day);
    }
    std::sort(found.begin(), found.end(), std::greater<>());
    return found;
}

std::optional<QDate> BackupFolder::newest() const
{
    const auto all = days();
    if (all.empty())
        return std::nullopt;
    return all.front();
}

void BackupFolder::ensureExists() const
{
    if (QFileInfo(m_dir).isDir())
        return;
    const QByteArray dir = QFile::encodeName(m_dir);
    // stat of the parent runs before mkdir, so a failure of either throws with errno from the call
    // that failed.
    const QByteArray parent = QFile::encodeName(QFileInfo(m_dir).absolutePath());
    struct stat parentStat;
    if (::stat(parent.constData(), &parentStat) != 0 || ::mkdir(dir.constData(), 0700) != 0)
        throw StoreError("cannot create " + dir.toStdString() + ": " + std::strerror(errno));
    // mkdir's mode passes through the umask; the parent's bits (a group's
    // shared, set-group-id folder, say) are set afterwards.
    ::chmod(dir.constData(), parentStat.st_mode & 07777);
}

void BackupFolder::prune(int keep, QDate today) const
{
    const auto all = days();
    // A keep of zero or less deletes every copy; with keep 7 and 10 copies, indexes 7 to 9 of the
    // newest-first list, the three oldest, are removed. A failed removal is ignored.
    for (std::size_t i = std::size_t(std::max(keep, 0)); i < all.size(); ++i)
        QFile::remove(fileFor(all[i]));

    const QRegularExpression part(QStringLiteral("^%1-(\\d{4}-\\d{2}-\\d{2})\\.db\\.part-\\d+$")
                                      .arg(QRegularExpression::escape(m_base)));
    const QStringList files = QDir(m_dir).entryList(QDir::Files | QDir::Hidden);
    for (const QString& file : files) {
        const auto match = part.match(file);
        // Part files dated today are kept, since a running program may still be writing one.
        if (match.hasMatch() && QDate::fromString(match.captured(1), kDayFormat) < today)
            QFile::remove(QDir(m_dir).filePath(file));
    }
}

} // namespace kavlo::store
