#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace kavlo::test {

// A PostgreSQL server of the test's own: a cluster in a temporary folder
// on a free local port, run as an unprivileged user (nobody when the test
// runs as root, which initdb refuses), stopped and removed at the end. Its
// superuser "kavlo" comes in over the Unix socket without a password; every
// other role over TCP with its password (SCRAM), or with TLS only when the
// server is made with tls.
class PgServer {
public:
    struct Options {
        bool tls = false;
        // Durable writes, as a real server (benchmarks); tests go without.
        bool durable = false;
        QStringList settings; // more "-c name=value" settings
    };

    // Throws std::runtime_error with the server's log when it cannot start.
    PgServer();
    explicit PgServer(const Options& options);
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    void start();
    void stop(); // a fast shutdown: connections are ended, work in progress rolled back
    bool running() const { return m_running; }

    int port() const { return m_port; }
    QString dir() const { return m_dir.path(); }
    // The self-signed certificate of a tls server, for sslrootcert.
    QString certificate() const { return m_dir.filePath(QStringLiteral("server.crt")); }
    QString log() const;

    // The superuser's connection string, over the socket.
    QString adminConninfo(const QString& database = QStringLiteral("postgres")) const;
    // A role's connection string over TCP, without password.
    QString conninfo(const QString& role, const QString& database, const QString& extra = {}) const;

    // Runs psql as the superuser; throws with its output when it fails.
    QString psql(const QString& database, const QStringList& arguments) const;
    // The first column of every row of the query, as text ("NULL" for NULL).
    std::vector<QString> query(const QString& database, const QString& sql) const;
    QString scalar(const QString& database, const QString& sql) const;
    void exec(const QString& database, const QString& sql) const;

    // A new database made from db/central.sql by psql, as the README says.
    void createChain(const QString& database);

    static QString binDir();

private:
    QStringList asServerUser(const QString& program, const QStringList& arguments) const;
    bool tryStart();

    Options m_options;
    QTemporaryDir m_dir;
    int m_port = 0;
    bool m_running = false;
};

} // namespace kavlo::test
