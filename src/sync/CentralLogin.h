#pragma once

#include "sync/PgConnection.h"

#include <QString>

#include <stdexcept>

namespace kavlo::sync {

// A connection string or password file that must not be used, with the
// reason in plain words.
class LoginError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether the text is a PostgreSQL connection URI (postgresql:// or
// postgres://) rather than a file path.
bool IsCentralUri(const QString& text);

// Throws LoginError when the connection string cannot be read or holds a
// password.
void CheckConnectionString(const QString& conninfo);

// The login for a connection string and, when not empty, a password file.
// Throws LoginError when the string cannot be read or holds a password (it
// would show in the process list, in logs and in the configuration), or
// when the file is missing, empty, not a plain file, or readable by anyone
// but its owner (mode 0600 or stricter, as libpq asks of ~/.pgpass).
PgLogin MakeLogin(const QString& conninfo, const QString& passwordFile);

// The password: the file's first line, without its line end.
QByteArray ReadPasswordFile(const QString& path);

// What to call the central database in a message: the connection string
// as given (it holds no password).
QString CentralName(const PgLogin& login);

} // namespace kavlo::sync
