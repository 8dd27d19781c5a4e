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
        sqlite3_busy_timeout(db, 2000);
    }
    ~Db() { sqlite3_close(db); }
    [[noreturn]] void fail() const { throw std::runtime_error(sqlite3_errmsg(db)); }
    sqlite3* db = nullptr;
};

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

std::vector<QVariant> query(const QString& path, const QString& sql)
{
    Db db(path);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        db.fail();
    std::vector<QVariant> out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        out.push_back(read(st, 0));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        db.fail();
    return out;
}

} // namespace

TestDb::TestDb(Kind kind)
{
    if (kind == Kind::None)
        return;
    QFile f(schemaPath());
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read db/schema.sql");
    {
        Db db(path());
        store::CreateSchema(db.db, f.readAll().toStdString());
    }
    if (kind == Kind::Bare) {
        for (const QString& index : column("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"))
            exec("DROP INDEX " + index);
    }
}

QString TestDb::schemaPath() { return QStringLiteral(KAVLO_SOURCE_DIR "/db/schema.sql"); }

void TestDb::hideTable(const QString& table) const
{
    exec(QStringLiteral("ALTER TABLE %1 RENAME TO hidden_%1").arg(table));
}

void TestDb::restoreTable(const QString& table) const
{
    exec(QStringLiteral("ALTER TABLE hidden_%1 RENAME TO %1").arg(table));
}

void TestDb::addSampleData(const store::SampleData& data) const
{
    store::Connection conn;
    conn.setDatabase(path());
    store::AddSampleData(conn, data);
}

void TestDb::exec(const QString& sql) const
{
    Db db(path());
    char* err = nullptr;
    if (sqlite3_exec(db.db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "sqlite3_exec failed";
        sqlite3_free(err);
        throw std::runtime_error(msg);
    }
}

std::vector<QString> TestDb::column(const QString& sql) const
{
    std::vector<QString> out;
    for (const QVariant& v : query(path(), sql))
        out.push_back(v.isNull() ? QStringLiteral("NULL") : v.toString());
    return out;
}

QVariant TestDb::scalar(const QString& sql) const
{
    auto rows = query(path(), sql);
    return rows.empty() ? QVariant() : rows.front();
}

} // namespace kavlo::test
