#pragma once

#include <QString>

#include <stdexcept>

namespace kavlo::sync {

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The sync's configuration: a text file of "key = value" lines ("#" starts
// a comment line), by default sync.conf beside loader.db.
//
//   central = host=central.example.net dbname=kavlo user=shop_1 sslmode=verify-full
//   password_file = /var/lib/kavlo/sync.password
//   every = 60
struct SyncConfig {
    QString central;      // libpq connection string or URI, without password
    QString passwordFile; // empty: libpq's own password file
    int everySeconds = 60; // the background job's pause between rounds

    // Throws ConfigError naming the file and line.
    static SyncConfig Read(const QString& path);
    static SyncConfig Parse(const QString& text, const QString& name);
    // sync.conf in the folder of the database file.
    static QString DefaultPath(const QString& databasePath);
};

// The sync's own notes beside the database: loader.db -> loader-sync.db.
QString StatePathFor(const QString& databasePath);

} // namespace kavlo::sync
