#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

struct pg_conn;
struct pg_result;

namespace kavlo::sync {

// A failure of the central database or of the way to it, with libpq's or
// the server's own message.
class CentralError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The wait for the server was given up because the caller asked to stop.
class Interrupted : public CentralError {
public:
    Interrupted() : CentralError("interrupted") {}
};

// How to reach the central database: a libpq connection string or URI,
// which never holds the password, and the password read from a file.
// Without one libpq looks in its own password file (~/.pgpass).
struct PgLogin {
    QByteArray conninfo;
    std::optional<QByteArray> password;
};

// The result of one statement (RAII over PGresult). Values are read as
// the server's text; NULL reads as a null QByteArray.
class PgResult {
public:
    explicit PgResult(pg_result* result);
    ~PgResult();
    PgResult(PgResult&&) noexcept;
    PgResult& operator=(PgResult&&) noexcept;

    int rows() const;
    bool isNull(int row, int column) const;
    QByteArray bytes(int row, int column) const;
    QString text(int row, int column) const;
    qint64 int64(int row, int column) const;
    // The number of rows an INSERT or UPDATE touched.
    qint64 affected() const;

private:
    pg_result* m_result;
};

// One connection to the central database (RAII over PGconn). Every wait
// for the server asks `stopRequested` about ten times a second; when it
// answers true the running statement is cancelled and Interrupted thrown.
class PgConnection {
public:
    // Connects, within the connection string's connect_timeout (10 s when
    // it names none). Throws CentralError.
    explicit PgConnection(const PgLogin& login, std::function<bool()> stopRequested = {},
                          const char* applicationName = "kavlo");
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs one statement; parameters are text, a null QByteArray is NULL.
    // Throws CentralError with the server's message.
    PgResult exec(const char* sql, const std::vector<QByteArray>& params = {});
    // Runs a COPY ... FROM STDIN statement with the data in its text format.
    void copyIn(const char* sql, const QByteArray& data);

    // Whether the connection still works, as far as libpq knows.
    bool usable() const;
    bool usesTls() const;
    QString user() const;

private:
    void waitForConnection(int timeoutSeconds);
    // Sleeps until the socket is ready for `events` or 100 ms pass; throws
    // Interrupted when the caller asked to stop.
    void waitOnSocket(short events);
    PgResult collect(const char* sql);
    [[noreturn]] void fail(const char* what) const;

    std::function<bool()> m_stopRequested;
    pg_conn* m_conn = nullptr;
};

// libpq's message without its line ends.
QString PgMessage(const char* text);

} // namespace kavlo::sync
