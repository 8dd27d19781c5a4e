/*
 * Starts a private PostgreSQL server for a test and gives it connection strings and ways to run
 * SQL. The constructor copies a data folder from a cluster that initdb makes once per build,
 * writes the client authentication rules, and can make a self-signed certificate. It then picks a
 * free loopback port and starts the server with pg_ctl. Under root, each server program runs as
 * nobody through setpriv, and the files the server needs are handed to that user.
 */
#include "common/PgServer.h"

#include "sync/PgConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <stdexcept>

#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kavlo::test {

namespace {

constexpr int kCommandTimeoutMs = 120000;

[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

bool IsRoot()
{
    return ::geteuid() == 0;
}

// Runs a command to its end; its output when it succeeds.
QString Run(const QStringList& command)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command.first(), command.mid(1));
    // Output is read only after the process ends, and with the channels merged, a failure's
    // message carries both stdout and stderr.
    if (!p.waitForFinished(kCommandTimeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        Fail(QStringLiteral("%1 failed: %2").arg(command.join(u' '), QString::fromUtf8(p.readAll())));
    return QString::fromUtf8(p.readAll());
}

void GiveToServerUser(const QString& path)
{
    if (!IsRoot())
        return;
    const passwd* nobody = ::getpwnam("nobody");
    const group* nogroup = ::getgrnam("nogroup");
    if (!nobody || !nogroup || ::chown(path.toLocal8Bit().constData(), nobody->pw_uid, nogroup->gr_gid) != 0)
        Fail(QStringLiteral("cannot give %1 to nobody").arg(path));
}

// Binding to port 0 lets the kernel choose an unused loopback port, which getsockname reads back.
// The socket is closed before the server binds, so another program may take the port in between;
// start() retries for that case.
int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        Fail(QStringLiteral("no free port"));
    ::close(fd);
    return ntohs(address.sin_port);
}

// initdb takes seconds: the tests of one build share one made cluster,
// copied for each server.
QString ClusterTemplate(const QStringList& initdb)
{
    const QString build = QStringLiteral(KAVLO_BINARY_DIR "/tests");
    const QString made = build + QStringLiteral("/pg-template");
    QDir().mkpath(build);
    // An exclusive flock on a file beside the template makes concurrent test processes of one
    // build wait, so only the first builds the cluster and the others find it ready. Closing the
    // descriptor releases the lock.
    const int lock = ::open((made + QStringLiteral(".lock")).toLocal8Bit().constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0)
        Fail(QStringLiteral("cannot lock %1.lock").arg(made));
    if (!QFileInfo::exists(made + QStringLiteral("/PG_VERSION"))) {
        QTemporaryDir scratch;
        // Others may only pass through the scratch folder, so the server user can reach the data
        // folder inside while only the owner can list it.
        QFile::setPermissions(scratch.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ExeGroup | QFileDevice::ExeOther);
        const QString data = scratch.filePath(QStringLiteral("data"));
        QDir().mkdir(data);
        GiveToServerUser(data);
        Run(initdb + QStringList{QStringLiteral("-D"), data});
        // Anything at the template path without PG_VERSION is removed first, since rename cannot
        // replace a non-empty folder.
        QDir(made).removeRecursively();
        Run({QStringLiteral("cp"), QStringLiteral("-a"), data, made + QStringLiteral(".new")});
        QDir().rename(made + QStringLiteral(".new"), made);
    }
    ::close(lock);
    return made;
}

// Local socket connections, used for admin work, are trusted, while TCP connections from loopback
// must give a SCRAM password.
const char* const kHba = "local all all trust\n"
                         "host all all 127.0.0.1/32 scram-sha-256\n";
// The TLS rules accept TCP only over SSL with a password and reject any TCP connection without
// SSL.
const char* const kHbaTls = "local all all trust\n"
                            "hostssl all all 127.0.0.1/32 scram-sha-256\n"
                            "hostnossl all all 127.0.0.1/32 reject\n";

void Write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        Fail(QStringLiteral("cannot write %1").arg(path));
}

} // namespace

QString PgServer::binDir()
{
    // Versions are sorted by name in reverse and the first one that has pg_ctl is taken. Names
    // compare as text, so for example 9 sorts above 16.
    const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString& version : versions) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
        if (QFileInfo::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    Fail(QStringLiteral("no PostgreSQL server programs in /usr/lib/postgresql/*/bin (Debian's package postgresql)"));
}

QStringList PgServer::asServerUser(const QString& program, const QStringList& arguments) const
{
    const QString path = binDir() + u'/' + program;
    if (!IsRoot())
        return QStringList{path} + arguments;
    // The server refuses to run as root, so under root each program runs as nobody:nogroup with no
    // supplementary groups; otherwise it runs directly.
    return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                       QStringLiteral("--clear-groups"), path}
           + arguments;
}

PgServer::PgServer() : PgServer(Options{}) {}

PgServer::PgServer(const Options& options) : m_options(options)
{
    if (!m_dir.isValid())
        Fail(QStringLiteral("no temporary folder"));
    // The server's user must reach its folder, which is the test's own.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // Under root the folder is also handed to nobody, since the server writes its socket and its
    // log there.
    GiveToServerUser(m_dir.path());
    // initdb makes the superuser role with trust authentication, UTF8 encoding and the C.UTF-8
    // locale. It skips fsync because the template is only copied.
    const QString made = ClusterTemplate(asServerUser(
        QStringLiteral("initdb"), {QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-U"), QStringLiteral("kavlo"),
                                   QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                                   QStringLiteral("--no-sync")}));
    const QString data = m_dir.filePath(QStringLiteral("data"));
    Run({QStringLiteral("cp"), QStringLiteral("-a"), made, data});
    // pg_hba.conf is written for each server, so the shared template does not depend on the TLS
    // option.
    Write(data + QStringLiteral("/pg_hba.conf"), m_options.tls ? kHbaTls : kHba);
    GiveToServerUser(data + QStringLiteral("/pg_hba.conf"));
    if (m_options.tls) {
        Run({QStringLiteral("openssl"), QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-x509"),
             QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-nodes"), QStringLiteral("-subj"),
             QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
             QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"), QStringLiteral("-keyout"),
             m_dir.filePath(QStringLiteral("server.key")), QStringLiteral("-out"), certificate()});
        QFile::setPermissions(m_dir.filePath(QStringLiteral("server.key")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        GiveToServerUser(m_dir.filePath(QStringLiteral("server.key")));
    }
    m_port = FreePort();
    start();
}

PgServer::~PgServer()
{
    // A server that failed to start or was already stopped is left alone. The immediate stop's
    // result is ignored, since Run would throw from a destructor.
    if (!m_running)
        return;
    const QStringList command = asServerUser(
        QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
                                   QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command.first(), command.mid(1));
    p.waitForFinished(kCommandTimeoutMs);
}

bool PgServer::tryStart()
{
    // The socket goes in the test's folder and TCP listens on loopback only. All settings reach
    // pg_ctl as one -o string, joined by blanks.
    QStringList settings{QStringLiteral("-k"), m_dir.path(), QStringLiteral("-p"), QString::number(m_port),
                         QStringLiteral("-c"), QStringLiteral("listen_addresses=127.0.0.1")};
    // Unless durability is asked for, the server skips flushing to disk. This speeds tests, but
    // data is lost if the machine crashes.
    if (!m_options.durable)
        settings << QStringLiteral("-c") << QStringLiteral("fsync=off") << QStringLiteral("-c")
                 << QStringLiteral("synchronous_commit=off") << QStringLiteral("-c") << QStringLiteral("full_page_writes=off");
    if (m_options.tls)
        settings << QStringLiteral("-c") << QStringLiteral("ssl=on") << QStringLiteral("-c")
                 << QStringLiteral("ssl_cert_file=%1").arg(certificate()) << QStringLiteral("-c")
                 << QStringLiteral("ssl_key_file=%1").arg(m_dir.filePath(QStringLiteral("server.key")));
    for (const QString& setting : m_options.settings)
        settings << QStringLiteral("-c") << setting;
    const QStringList command = asServerUser(
        QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-o"),
                                   settings.join(u' '), QStringLiteral("-l"), m_dir.filePath(QStringLiteral("log")),
                                   QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("120"), QStringLiteral("start")});
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command.first(), command.mid(1));
    // pg_ctl -w waits until the server accepts connections or its 120-second timeout passes, so
    // success means the server is ready.
    return p.waitForFinished(kCommandTimeoutMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void PgServer::start()
{
    if (m_running)
        return;
    // Another program may take the port between the look and the start.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (tryStart()) {
            m_running = true;
            return;
        }
        // Only a bind failure, as the log reports it, is retried on a new port, up to five
        // attempts. Any other failure throws at once with the log.
        if (!log().contains(QLatin1String("could not bind")) && !log().contains(QLatin1String("already in use")))
            break;
        m_port = FreePort();
    }
    Fail(QStringLiteral("the PostgreSQL server did not start: %1").arg(log()));
}

void PgServer::stop()
{
    if (!m_running)
        return;
    Run(asServerUser(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")),
                                                QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
                                                QStringLiteral("stop")}));
    m_running = false;
}

QString PgServer::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString PgServer::adminConninfo(const QString& database) const
{
    // Uses the Unix socket in the test's folder, where local connections are trusted, as the
    // superuser role.
    return QStringLiteral("host=%1 port=%2 user=kavlo dbname=%3").arg(m_dir.path()).arg(m_port).arg(database);
}

QString PgServer::conninfo(const QString& role, const QString& database, const QString& extra) const
{
    // Goes over TCP to loopback, so the role must pass password authentication, over SSL when TLS
    // is on. extra adds settings such as a password or sslmode.
    QString text = QStringLiteral("host=127.0.0.1 port=%1 user=%2 dbname=%3").arg(m_port).arg(role, database);
    if (!extra.isEmpty())
        text += u' ' + extra;
    return text;
}

QString PgServer::psql(const QString& database, const QStringList& arguments) const
{
    // -X skips any psqlrc. ON_ERROR_STOP makes the first failing statement end psql with a
    // non-zero code, which Run turns into an exception.
    return Run(QStringList{binDir() + QStringLiteral("/psql"), QStringLiteral("-X"), QStringLiteral("-q"),
                           QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), m_dir.path(),
                           QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-U"), QStringLiteral("kavlo"),
                           QStringLiteral("-d"), database}
               + arguments);
}

std::vector<QString> PgServer::query(const QString& database, const QString& sql) const
{
    // Each call opens a fresh connection. Only the first column of each row is kept, and SQL NULL
    // shows as the text NULL.
    sync::PgConnection conn({adminConninfo(database).toUtf8(), std::nullopt});
    const sync::PgResult result = conn.exec(sql.toUtf8().constData());
    std::vector<QString> values;
    for (int row = 0; row < result.rows(); ++row)
        values.push_back(result.isNull(row, 0) ? QStringLiteral("NULL") : result.text(row, 0));
    return values;
}

QString PgServer::scalar(const QString& database, const QString& sql) const
{
    const std::vector<QString> values = query(database, sql);
    if (values.size() != 1)
        Fail(QStringLiteral("%1 gave %2 rows").arg(sql).arg(values.size()));
    return values.front();
}

void PgServer::exec(const QString& database, const QString& sql) const
{
    sync::PgConnection conn({adminConninfo(database).toUtf8(), std::nullopt});
    conn.exec(sql.toUtf8().constData());
}

void PgServer::createChain(const QString& database)
{
    // The name goes into the SQL unquoted, so it must be a plain identifier. The schema file then
    // runs against the new database with ON_ERROR_STOP.
    exec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(database));
    psql(database, {QStringLiteral("-f"), QStringLiteral(KAVLO_SOURCE_DIR "/db/central.sql")});
}

} // namespace kavlo::test
