/*
 * Gives each test a loader.db in its own temporary directory and reaches it through raw sqlite3
 * connections, each opened for a single call and kept apart from the program's store::Connection.
 * Reads and writes go through query, which opens a Db, binds ?1, ?2, ... from a QVariantList,
 * steps and keeps the first column; exec runs statements that return no results. The constructor
 * builds the file for its Kind. HeldLock keeps another connection in an open transaction, acting
 * as a second program.
 */
#include "common/TestDb.h"

#include "store/Connection.h"
#include "store/Schema.h"

#include <QFile>

#include <sqlite3.h>

#include <stdexcept>

namespace kavlo::test {

namespace {

struct Db {
    explicit Db(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            fail();
        // Waits up to two seconds for a lock held elsewhere before failing with SQLITE_BUSY.
        sqlite3_busy_timeout(db, 2000);
    }
    ~Db() { sqlite3_close(db); }
    [[noreturn]] void fail() const { throw std::runtime_error(sqlite3_errmsg(db)); }
    sqlite3* db = nullptr;
};

// The value's storage class picks the QVariant type. NULL becomes an invalid QVariant, which texts
// shows as NULL, and any other unlisted class is read as text.
QVariant read(sqlite3_stmt* st, int col)
{
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(st, col));
    case SQLITE_FLOAT: return sqlite3_column_double(st, col);
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                                 sqlite3_column_bytes(st, col));
    }
}

// A null QVariant binds NULL. Int and LongLong bind as integers and Double as REAL; anything else
// binds as its string.
void bind(const Db& db, sqlite3_stmt* st, int index, const QVariant& value)
{
    int rc;
    if (value.isNull()) {
        rc = sqlite3_bind_null(st, index);
    } else if (value.typeId() == QMetaType::Double) {
        rc = sqlite3_bind_double(st, index, value.toDouble());
    } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
        rc = sqlite3_bind_int64(st, index, value.toLongLong());
    } else {
        const QByteArray text = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because text is freed when this branch
        // ends.
        rc = sqlite3_bind_text(st, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        db.fail();
}

// The first column of every row; the values bound to ?1, ?2, ...
std::vector<QVariant> query(const QString& path, const QString& sql, const QVariantList& values = {})
{
    // With a connection per call and no transaction, each write commits at once and is seen by the
    // program's connection.
    Db db(path);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        db.fail();
    for (int i = 0; i < values.size(); ++i)
        bind(db, st, i + 1, values[i]);
    std::vector<QVariant> out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        out.push_back(read(st, 0));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        db.fail();
    return out;
}

std::vector<QString> texts(const std::vector<QVariant>& values)
{
    std::vector<QString> out;
    for (const QVariant& v : values)
        out.push_back(v.isNull() ? QStringLiteral("NULL") : v.toString());
    return out;
}

} // namespace

HeldLock::HeldLock(const QString& path, Kind kind)
    : OtherConnection(path)
{
    // Read: the deferred BEGIN takes no lock until the SELECT reads, and the open transaction then
    // keeps it. Write: BEGIN IMMEDIATE takes the write lock with nothing written. UnsavedSale: a
    // sale on card X is written inside that transaction and not committed.
    exec(kind == Kind::Read    ? "BEGIN; SELECT count(*) FROM sales;"
         : kind == Kind::Write ? "BEGIN IMMEDIATE"
                               : "BEGIN IMMEDIATE; INSERT INTO sales(rfid_no) VALUES('X');");
}

TestDb::TestDb(Kind kind)
{
    if (kind == Kind::None)
        return;
    // exec opens with SQLITE_OPEN_CREATE, so this makes the file, and it holds only the notes
    // table.
    if (kind == Kind::Foreign) {
        exec("CREATE TABLE notes (t TEXT)");
        return;
    }
    QFile f(schemaPath());
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read db/schema.sql");
    {
        Db db(path());
        store::CreateSchema(db.db, f.readAll().toStdString());
    }
    if (kind == Kind::Bare) {
        // The sql IS NOT NULL test skips the indexes SQLite makes itself for UNIQUE and PRIMARY
        // KEY constraints, which cannot be dropped.
        for (const QString& index : column("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"))
            exec("DROP INDEX " + index);
    }
}

QString TestDb::schemaPath() { return QStringLiteral(KAVLO_SOURCE_DIR "/db/schema.sql"); }

void TestDb::addHolder(const QString& rfid, const QString& name, const QString& address,
                       const QString& phone) const
{
    // A null QString binds NULL, while an empty one binds ''.
    query(path(), "INSERT INTO customers(sRFID, sName, sAddress, sPhone) VALUES(?1, ?2, ?3, ?4)",
          {rfid, name, address.isNull() ? QVariant() : address, phone.isNull() ? QVariant() : phone});
}

void TestDb::addHolderWithId(qint64 id, const QString& rfid, const QString& name, const QString& address,
                             const QString& phone) const
{
    query(path(), "INSERT INTO customers(id, sRFID, sName, sAddress, sPhone) VALUES(?1, ?2, ?3, ?4, ?5)",
          {id, rfid, name, address.isNull() ? QVariant() : address, phone.isNull() ? QVariant() : phone});
}

void TestDb::addSale(const QString& rfid, const QVariant& amount, const QString& localDateTime) const
{
    // The amount goes in as a double, so 150 is stored as REAL and salesAsText reads 150.0.
    query(path(), "INSERT INTO sales(rfid_no, fAmount, dDate) VALUES(?1, ?2, ?3)",
          {rfid, amount.isNull() ? QVariant() : QVariant(amount.toDouble()), localDateTime});
}

void TestDb::changeHolderAddress(const QString& rfid, const QString& address) const
{
    // Numbered parameters bind by number, so the list is rfid then address, whatever order they
    // appear in within the SQL.
    query(path(), "UPDATE customers SET sAddress = ?2 WHERE sRFID = ?1", {rfid, address});
}

void TestDb::changeSaleAmount(qint64 id, double amount) const
{
    query(path(), "UPDATE sales SET fAmount = ?2 WHERE id = ?1", {id, amount});
}

void TestDb::removeSales() const
{
    exec("DELETE FROM sales");
}

int TestDb::holderCount() const
{
    return scalar("SELECT count(*) FROM customers").toInt();
}

int TestDb::saleCount() const
{
    return scalar("SELECT count(*) FROM sales").toInt();
}

std::vector<QString> TestDb::holdersAsText(const QString& rfid) const
{
    // A null rfid binds NULL, which makes ?1 IS NULL true for every row; otherwise only that
    // card's rows are returned.
    return texts(query(path(),
                       "SELECT ifnull(sRFID, 'NULL') || '|' || ifnull(sName, 'NULL') || '|' || "
                       "ifnull(sAddress, 'NULL') || '|' || ifnull(sPhone, 'NULL') || '|' || "
                       "ifnull(iTotalLoads, 'NULL') FROM customers WHERE ?1 IS NULL OR sRFID = ?1 ORDER BY id",
                       {rfid.isNull() ? QVariant() : QVariant(rfid)}));
}

std::vector<QString> TestDb::salesAsText() const
{
    return column("SELECT ifnull(rfid_no, 'NULL') || '|' || ifnull(fAmount, 'NULL') FROM sales ORDER BY id");
}

QString TestDb::firstSaleDate() const
{
    return scalar("SELECT dDate FROM sales ORDER BY id LIMIT 1").toString();
}

std::vector<QString> TestDb::schemaObjects() const
{
    return column("SELECT type || ' ' || name FROM sqlite_master ORDER BY type, name");
}

std::unique_ptr<HeldLock> TestDb::holdLock(HeldLock::Kind kind) const
{
    return std::make_unique<HeldLock>(path(), kind);
}

void TestDb::hideTable(const QString& table) const
{
    // Table names cannot be bound, so they go into the text: sales becomes hidden_sales, and the
    // rename keeps its rows and indexes.
    exec(QStringLiteral("ALTER TABLE %1 RENAME TO hidden_%1").arg(table));
}

void TestDb::restoreTable(const QString& table) const
{
    exec(QStringLiteral("ALTER TABLE hidden_%1 RENAME TO %1").arg(table));
}

void TestDb::addSampleData(const SampleData& data) const
{
    store::Connection conn;
    conn.setDatabase(path());
    AddSampleData(conn, data);
}

void TestDb::exec(const QString& sql) const
{
    Db db(path());
    char* err = nullptr;
    // sqlite3_exec runs every statement in the text. err is allocated by SQLite, so it is copied
    // and then freed with sqlite3_free.
    if (sqlite3_exec(db.db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "sqlite3_exec failed";
        sqlite3_free(err);
        throw std::runtime_error(msg);
    }
}

std::vector<QString> TestDb::column(const QString& sql) const
{
    return texts(query(path(), sql));
}

QVariant TestDb::scalar(const QString& sql) const
{
    auto rows = query(path(), sql);
    // No rows gives an invalid QVariant, which firstSaleDate turns into an empty string.
    return rows.empty() ? QVariant() : rows.front();
}

} // namespace kavlo::test
