#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace kavlo::store {

// The folder "backups" beside the database file and the daily copies in it,
// one per day, named after the database: loader.db gets
// backups/loader-YYYY-MM-DD.db. Only names of that exact form count as
// copies; nothing else in the folder is ever touched.
class BackupFolder {
public:
    explicit BackupFolder(const QString& databasePath);

    const QString& path() const { return m_dir; }
    QString fileFor(QDate day) const;
    // Where a copy is written before it is verified and takes its name.
    QString partFileFor(QDate day) const;

    // The days that have a copy, newest first.
    std::vector<QDate> days() const;
    std::optional<QDate> newest() const;

    // Makes the folder when it is missing, with the permissions of the
    // database's folder (a shared data folder stays shared). Throws
    // StoreError.
    void ensureExists() const;

    // Deletes the copies beyond the keep newest, and unfinished copies of
    // days before today (left by a program that stopped mid-copy).
    void prune(int keep, QDate today) const;

private:
    QString m_dir;
    QString m_base; // "loader" for loader.db
};

} // namespace kavlo::store
