/*
 * Wraps one prepared SQLite statement: the text is prepared once, parameters are bound by name or
 * index, step() runs it and the column readers read the current row. A null handle stands for a
 * text holding no statement, and step(), reset(), columnCount() and parameter lookup treat it as
 * empty. SQLite failures become SqliteError with the handle's message.
 */
#include "store/Statement.h"

#include "store/SqliteError.h"

#include <sqlite3.h>

namespace kavlo::store {

void Statement::Finalizer::operator()(sqlite3_stmt* stmt) const noexcept
{
    sqlite3_finalize(stmt);
}

Statement::Statement(sqlite3* db, const QString& sql)
    : m_db(db)
{
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &raw, &tail);
    // Taking ownership before checking rc finalizes any statement left by a failed prepare.
    m_stmt.reset(raw);
    if (rc != SQLITE_OK)
        throw SqliteError(db, rc);

    // One statement per text: a second one would silently never run.
    const auto used = tail ? tail - text.constData() : text.size();
    // For "SELECT 1; SELECT 2" the tail is " SELECT 2", whose prepare yields a statement, so the
    // text is refused; a tail of only spaces or a comment yields none and passes.
    if (used < text.size()) {
        sqlite3_stmt* rest = nullptr;
        rc = sqlite3_prepare_v2(db, tail, int(text.size() - used), &rest, nullptr);
        const std::unique_ptr<sqlite3_stmt, Finalizer> owned(rest);
        if (rc != SQLITE_OK)
            throw SqliteError(db, rc);
        if (rest)
            throw StoreError("More than one SQL statement in one text");
    }
}

Statement::~Statement() = default;

namespace {

int indexOf(sqlite3_stmt* stmt, const QString& name)
{
    QString key = name;
    // A bare name gets the ':' prefix, so "holders" finds ":holders"; names already starting with
    // ':', '@' or '$' are used as they stand.
    if (!key.startsWith(u':') && !key.startsWith(u'@') && !key.startsWith(u'$'))
        key.prepend(u':');
    return stmt ? sqlite3_bind_parameter_index(stmt, key.toUtf8().constData()) : 0;
}

} // namespace

bool Statement::hasParameter(const QString& name) const
{
    return indexOf(m_stmt.get(), name) != 0;
}

int Statement::parameterIndex(const QString& name) const
{
    const int index = indexOf(m_stmt.get(), name);
    // Index 0 means no such parameter, since SQLite numbers parameters from 1.
    if (index == 0)
        throw StoreError("Parameter '" + name.toStdString() + "' not found");
    return index;
}

namespace {

void check(sqlite3* db, int rc)
{
    if (rc != SQLITE_OK)
        throw SqliteError(db, rc);
}

} // namespace

void Statement::bindText(const QString& name, const QString& value)
{
    bindText(parameterIndex(name), value);
}

void Statement::bindDouble(const QString& name, double value)
{
    check(m_db, sqlite3_bind_double(m_stmt.get(), parameterIndex(name), value));
}

void Statement::bindInt64(const QString& name, qint64 value)
{
    bindInt64(parameterIndex(name), value);
}

void Statement::bindText(int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // A null pointer would bind NULL; empty text stays empty text.
    const char* data = utf8.constData() ? utf8.constData() : "";
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed when
    // this method returns.
    check(m_db, sqlite3_bind_text(m_stmt.get(), index, data, int(utf8.size()), SQLITE_TRANSIENT));
}

void Statement::bindInt64(int index, qint64 value)
{
    check(m_db, sqlite3_bind_int64(m_stmt.get(), index, value));
}

bool Statement::step()
{
    if (!m_stmt) // a text holding only blanks or comments
        return false;
    const int rc = sqlite3_step(m_stmt.get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw SqliteError(m_db, rc);
}

void Statement::reset()
{
    if (!m_stmt)
        return;
    sqlite3_reset(m_stmt.get());
    // Bindings are cleared as well, so a reused statement starts with every parameter NULL.
    sqlite3_clear_bindings(m_stmt.get());
}

int Statement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt.get()) : 0;
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt.get(), column));
}

int Statement::columnIndex(const QString& name) const
{
    const int count = columnCount();
    for (int i = 0; i < count; ++i) {
        // The match is case-insensitive and the first match wins; -1 means no such column.
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant Statement::value(int column) const
{
    sqlite3_stmt* st = m_stmt.get();
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(st, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, column);
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(st, column));
        return QByteArray(data, sqlite3_column_bytes(st, column));
    }
    // This covers SQLITE_TEXT: the text is fetched before its byte count, so the count is that of
    // the UTF-8 form.
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(st, column));
    }
    }
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt.get(), column) == SQLITE_NULL;
}

qint64 Statement::int64(int column) const
{
    return sqlite3_column_int64(m_stmt.get(), column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_stmt.get(), column);
}

QByteArrayView Statement::utf8(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt.get(), column));
    // A NULL column has no text pointer, which gives an empty view of size 0.
    return QByteArrayView(text, text ? sqlite3_column_bytes(m_stmt.get(), column) : 0);
}

} // namespace kavlo::store
