/*
 * Builds the central side of a test chain and reads its contents back for comparison. A Chain owns
 * a PostgreSQL test server, whose central database is created in the constructor before any
 * counter can be added. Each addCounter then makes a login role, a kavlo.counters row, a local
 * TestDb, a password file and a sync.conf that points at both. The read-back methods put a
 * counter's central and local sales into one SalesTotals shape, so that tests can compare the two
 * sides with ==.
 */
#include "sync/ChainFixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>

#include <stdexcept>

namespace kavlo::test {

namespace {

// Returns a subquery that looks up the counter's id by name. Callers paste it into their WHERE
// clauses, so they need no separate query for the id.
QString CounterOf(const ChainCounter& counter)
{
    return QStringLiteral("(SELECT id FROM kavlo.counters WHERE name = '%1')").arg(counter.name);
}

void WriteFile(const QString& path, const QByteArray& text, QFileDevice::Permissions permissions)
{
    QFile file(path);
    // A failed open or a short write throws with the path. The permissions are applied only after
    // the contents are written and the file is closed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    file.close();
    file.setPermissions(permissions);
}

} // namespace

sync::PgLogin ChainCounter::login() const
{
    return {conninfo.toUtf8(), password};
}

// Delegates to the options constructor, using default server options.
Chain::Chain() : Chain(PgServer::Options{}) {}

Chain::Chain(const PgServer::Options& options) : m_server(options)
{
    // The central database has to exist before addCounter, because addCounter inserts into
    // kavlo.counters there.
    m_server.createChain(QString::fromLatin1(kDatabase));
}

ChainCounter& Chain::addCounter(const QString& name, const QString& role)
{
    auto counter = std::make_unique<ChainCounter>();
    counter->name = name;
    counter->role = role;
    // Builds a random 64-bit number in base 36 and appends "-pw". Each counter gets its own
    // password that tests can search logs and files for. Base-36 digits contain no quote, so the
    // value fits inside the single-quoted literal below.
    counter->password = QByteArray::number(QRandomGenerator::global()->generate64(), 36) + "-pw";
    counter->db = std::make_unique<TestDb>();
    const QString db = QString::fromLatin1(kDatabase);
    // IN ROLE makes the new login a member of kavlo_counter. The kavlo.counters row on the next
    // line ties the counter's name to this role.
    m_server.exec(db, QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' IN ROLE kavlo_counter")
                          .arg(role, QString::fromLatin1(counter->password)));
    m_server.exec(db, QStringLiteral("INSERT INTO kavlo.counters(name, db_role) VALUES ('%1', '%2')").arg(name, role));
    counter->passwordFile = counter->db->dir() + QStringLiteral("/sync.password");
    // Mode 0600 (owner read and write only), with a trailing newline after the password.
    WriteFile(counter->passwordFile, counter->password + '\n', QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    counter->conninfo = m_server.conninfo(role, db);
    counter->config = counter->db->dir() + QStringLiteral("/sync.conf");
    // Mode 0644. The file names the central connection string and the password file written above.
    WriteFile(counter->config,
              QStringLiteral("central = %1\npassword_file = %2\n").arg(counter->conninfo, counter->passwordFile).toUtf8(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // The counters are held through unique_ptr, so the reference returned here stays valid when
    // later calls grow the vector.
    m_counters.push_back(std::move(counter));
    return *m_counters.back();
}

// Runs three queries over the same rows. The digest is the md5 of "local_id|rfid|sold_at" lines in
// local_id order, with a NULL field written as 'NULL'. This must match localSales line for line.
SalesTotals Chain::centralSales(const ChainCounter& counter) const
{
    const QString db = QString::fromLatin1(kDatabase);
    const QString where = QStringLiteral(" FROM kavlo.sales WHERE counter_id = %1").arg(CounterOf(counter));
    SalesTotals t;
    t.count = m_server.scalar(db, QStringLiteral("SELECT count(*)") + where).toLongLong();
    t.amount = m_server.scalar(db, QStringLiteral("SELECT coalesce(sum(amount), 0)") + where).toDouble();
    // With no rows, string_agg yields NULL and coalesce turns it into '', so an empty side hashes
    // as md5 of the empty string.
    t.digest = m_server.scalar(
        db, QStringLiteral("SELECT md5(coalesce(string_agg(local_id || '|' || coalesce(rfid_no, 'NULL') || '|' || "
                           "coalesce(sold_at, 'NULL'), E'\\n' ORDER BY local_id), ''))")
                + where);
    return t;
}

// Mirrors centralSales on the counter's SQLite file. SQLite's total() gives 0.0 when there are no
// rows.
SalesTotals Chain::localSales(const ChainCounter& counter)
{
    SalesTotals t;
    t.count = counter.db->scalar(QStringLiteral("SELECT count(*) FROM sales")).toLongLong();
    t.amount = counter.db->scalar(QStringLiteral("SELECT total(fAmount) FROM sales")).toDouble();
    QCryptographicHash md5(QCryptographicHash::Md5);
    bool first = true;
    // Newlines go only between lines, which copies string_agg's separator. For rows 1 and 2, the
    // hash covers "1|04A1|…\n2|04B2|…" and nothing after it. With no rows, nothing is hashed,
    // which equals the central md5 of ''.
    for (const QString& line : counter.db->column(QStringLiteral(
             "SELECT id || '|' || ifnull(rfid_no, 'NULL') || '|' || ifnull(dDate, 'NULL') FROM sales ORDER BY id"))) {
        if (!first)
            md5.addData("\n");
        md5.addData(line.toUtf8());
        first = false;
    }
    // toHex gives lowercase hex, the same form as PostgreSQL's md5().
    t.digest = QString::fromLatin1(md5.result().toHex());
    return t;
}

// Returns one line per holder, with each NULL written as 'NULL', in local_id order. This matches
// the layout of TestDb::holdersAsText.
std::vector<QString> Chain::centralHolders(const ChainCounter& counter) const
{
    return m_server.query(QString::fromLatin1(kDatabase),
                          QStringLiteral("SELECT coalesce(rfid, 'NULL') || '|' || coalesce(name, 'NULL') || '|' || "
                                         "coalesce(address, 'NULL') || '|' || coalesce(phone, 'NULL') || '|' || "
                                         "coalesce(total_loads::text, 'NULL') FROM kavlo.holders WHERE counter_id = %1 "
                                         "ORDER BY local_id")
                              .arg(CounterOf(counter)));
}

// A gone row prints only its id and "gone"; any other row prints rfid|amount. For example: "3
// gone" and "2 04B2|-25".
std::vector<QString> Chain::openDifferences(const ChainCounter& counter) const
{
    return m_server.query(QString::fromLatin1(kDatabase),
                          QStringLiteral("SELECT local_id || ' ' || CASE WHEN gone THEN 'gone' ELSE "
                                         "coalesce(rfid_no, 'NULL') || '|' || coalesce(amount::text, 'NULL') END "
                                         "FROM kavlo.sale_differences WHERE counter_id = %1 AND settled_at IS NULL "
                                         "ORDER BY local_id")
                              .arg(CounterOf(counter)));
}

// Runs the statement through the server helper in the chain database and returns its single value
// as text.
QString Chain::scalar(const QString& sql) const
{
    return m_server.scalar(QString::fromLatin1(kDatabase), sql);
}

} // namespace kavlo::test
