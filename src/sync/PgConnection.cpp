/*
 * Wraps libpq for the sync. PgConnection opens the connection without blocking and sends each
 * statement with PQsendQueryParams. It waits on the socket in 100 ms polls and asks stopRequested
 * before each wait, so a stop ends a connect or cancels a running statement. PgResult owns one
 * PGresult, frees it when destroyed and can be moved but not copied. copyIn chains exec, which
 * returns once the server waits for COPY data, with sending the rows and collecting the final
 * result. Failures are thrown as CentralError carrying the server's message on one line.
 */
#include "sync/PgConnection.h"

#include <libpq-fe.h>

#include <QDeadlineTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <poll.h>

namespace kavlo::sync {

namespace {

// Also bounds how long a stop request waits to be noticed.
constexpr int kPollMs = 100;
constexpr int kDefaultConnectTimeoutS = 10;

// The connection string's connect_timeout, or the default when it names none.
int ConnectTimeoutOf(PGconn* conn)
{
    PQconninfoOption* options = PQconninfo(conn);
    int seconds = kDefaultConnectTimeoutS;
    for (PQconninfoOption* o = options; o && o->keyword; ++o) {
        if (std::strcmp(o->keyword, "connect_timeout") == 0 && o->val && *o->val) {
            const int given = std::atoi(o->val);
            // atoi gives 0 for a non-number, so "0", "-3" and "abc" all fall back to 10 s; "5"
            // gives 5 s.
            seconds = given > 0 ? given : kDefaultConnectTimeoutS;
        }
    }
    PQconninfoFree(options);
    return seconds;
}

} // namespace

QString PgMessage(const char* text)
{
    QString message = QString::fromUtf8(text).trimmed();
    // "ERROR: x\nDETAIL: y\n" becomes "ERROR: x; DETAIL: y".
    message.replace(QLatin1Char('\n'), QLatin1String("; "));
    return message;
}

// ---- PgResult

PgResult::PgResult(pg_result* result) : m_result(result) {}

PgResult::~PgResult()
{
    PQclear(m_result);
}

PgResult::PgResult(PgResult&& other) noexcept : m_result(other.m_result)
{
    other.m_result = nullptr;
}

PgResult& PgResult::operator=(PgResult&& other) noexcept
{
    if (this != &other) {
        PQclear(m_result);
        m_result = other.m_result;
        other.m_result = nullptr;
    }
    return *this;
}

int PgResult::rows() const
{
    // A moved-from or empty result reads as zero rows.
    return m_result ? PQntuples(m_result) : 0;
}

bool PgResult::isNull(int row, int column) const
{
    return PQgetisnull(m_result, row, column) != 0;
}

QByteArray PgResult::bytes(int row, int column) const
{
    if (isNull(row, column))
        return {};
    const int length = PQgetlength(m_result, row, column);
    // An empty non-NULL value comes back as a non-null empty array, kept apart from NULL, which
    // exec would send back as SQL NULL.
    return length == 0 ? QByteArray("") : QByteArray(PQgetvalue(m_result, row, column), length);
}

QString PgResult::text(int row, int column) const
{
    return QString::fromUtf8(bytes(row, column));
}

qint64 PgResult::int64(int row, int column) const
{
    // NULL reads as 0, as does text strtoll cannot parse.
    return isNull(row, column) ? 0 : std::strtoll(PQgetvalue(m_result, row, column), nullptr, 10);
}

qint64 PgResult::affected() const
{
    // PQcmdTuples gives an empty string for commands without a count, which reads as 0.
    return std::strtoll(PQcmdTuples(m_result), nullptr, 10);
}

// ---- PgConnection

PgConnection::PgConnection(const PgLogin& login, std::function<bool()> stopRequested, const char* applicationName)
    : m_stopRequested(std::move(stopRequested))
{
    // Keywords before "dbname" are defaults the connection string may
    // override; the password comes after it and never from the string.
    std::vector<const char*> keywords{"keepalives_idle", "keepalives_interval", "keepalives_count",
                                      "tcp_user_timeout", "fallback_application_name", "dbname"};
    std::vector<const char*> values{"30", "10", "3", "60000", applicationName, login.conninfo.constData()};
    if (login.password) {
        keywords.push_back("password");
        values.push_back(login.password->constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    // The last argument 1 lets the dbname value be a whole connection string, expanded in place.
    m_conn = PQconnectStartParams(keywords.data(), values.data(), 1);
    if (!m_conn)
        throw CentralError("out of memory");
    // A failure found before any network step, such as a malformed connection string, shows here
    // at once.
    if (PQstatus(m_conn) == CONNECTION_BAD)
        fail("cannot connect");
    // The server's notices ("already exists, skipping") are no news.
    PQsetNoticeProcessor(m_conn, [](void*, const char*) {}, nullptr);
    waitForConnection(ConnectTimeoutOf(m_conn));
}

PgConnection::~PgConnection()
{
    PQfinish(m_conn);
}

void PgConnection::fail(const char* what) const
{
    const QString message = PgMessage(PQerrorMessage(m_conn));
    throw CentralError((message.isEmpty() ? QString::fromLatin1(what) : message).toStdString());
}

void PgConnection::waitForConnection(int timeoutSeconds)
{
    const QDeadlineTimer deadline{std::chrono::seconds(timeoutSeconds)};
    // libpq asks for the first poll to behave as if PQconnectPoll had returned writing.
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    for (;;) {
        if (status == PGRES_POLLING_OK)
            return;
        if (status == PGRES_POLLING_FAILED)
            fail("cannot connect");
        // Checked once per pass, and a wait lasts at most kPollMs, so the timeout is overrun by
        // about 100 ms at most.
        if (deadline.hasExpired())
            throw CentralError(QStringLiteral("no answer from the central database within %1 s").arg(timeoutSeconds).toStdString());
        waitOnSocket(status == PGRES_POLLING_READING ? POLLIN : POLLOUT);
        status = PQconnectPoll(m_conn);
    }
}

void PgConnection::waitOnSocket(short events)
{
    if (m_stopRequested && m_stopRequested())
        throw Interrupted();
    pollfd fd{PQsocket(m_conn), events, 0};
    // Without a socket there is nothing to wait on; the caller polls libpq again at once.
    if (fd.fd < 0)
        return;
    // EINTR counts as a wait that timed out.
    if (::poll(&fd, 1, kPollMs) < 0 && errno != EINTR)
        throw CentralError(std::strerror(errno));
}

PgResult PgConnection::exec(const char* sql, const std::vector<QByteArray>& params)
{
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const QByteArray& p : params)
        values.push_back(p.isNull() ? nullptr : p.constData());
    // Parameter types are left to the server, hence casts such as $1::integer in the statements.
    if (!PQsendQueryParams(m_conn, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0))
        fail("cannot send");
    return collect(sql);
}

// Waits for every result of the statement sent; the last one is kept, and
// the first failure is thrown once the connection is free again.
PgResult PgConnection::collect(const char* sql)
{
    PgResult last(nullptr);
    QString failure;
    for (;;) {
        // Every result has to be read until PQgetResult gives null before the connection takes
        // another command.
        while (PQisBusy(m_conn)) {
            try {
                waitOnSocket(POLLIN);
            } catch (const Interrupted&) {
                if (PGcancel* cancel = PQgetCancel(m_conn)) {
                    char ignored[256];
                    // The cancel is a request only; its error text is dropped and Interrupted is
                    // rethrown either way.
                    PQcancel(cancel, ignored, sizeof ignored);
                    PQfreeCancel(cancel);
                }
                throw;
            }
            if (!PQconsumeInput(m_conn))
                fail("connection lost");
        }
        PGresult* result = PQgetResult(m_conn);
        if (!result)
            break;
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_COPY_IN) {
            last = PgResult(result);
            // Returns without draining: the connection waits in COPY state until copyIn sends the
            // rows.
            return last; // the caller sends the data
        }
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && failure.isEmpty())
            failure = PgMessage(PQresultErrorMessage(result));
        last = PgResult(result);
        // A broken connection gives no further results.
        if (PQstatus(m_conn) == CONNECTION_BAD)
            break;
    }
    if (!failure.isEmpty())
        throw CentralError(failure.toStdString());
    if (PQstatus(m_conn) == CONNECTION_BAD)
        fail(sql);
    return last;
}

void PgConnection::copyIn(const char* sql, const QByteArray& data)
{
    // Its PgResult only marks the COPY state and is dropped.
    exec(sql);
    if (PQputCopyData(m_conn, data.constData(), int(data.size())) != 1 || PQputCopyEnd(m_conn, nullptr) != 1)
        fail("cannot send the rows");
    // Gets the COPY command's own result and throws its failure, e.g. a row the temporary table
    // rejects.
    collect(sql);
}

bool PgConnection::usable() const
{
    return PQstatus(m_conn) == CONNECTION_OK;
}

bool PgConnection::usesTls() const
{
    return PQsslInUse(m_conn) != 0;
}

QString PgConnection::user() const
{
    return QString::fromUtf8(PQuser(m_conn));
}

} // namespace kavlo::sync
