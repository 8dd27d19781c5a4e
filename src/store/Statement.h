#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace kavlo::store {

// One prepared statement (RAII over sqlite3_stmt). Parameters are bound by
// their name as written in the SQL (":name"); a name the statement does not
// hold throws instead of silently binding nothing.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bindText(const QString& name, const QString& value);
    void bindDouble(const QString& name, double value);
    void bindInt64(const QString& name, qint64 value);
    void bindText(int index, const QString& value); // 1-based
    void bindInt64(int index, qint64 value);

    // Whether the text holds the parameter of that name.
    bool hasParameter(const QString& name) const;

    // Runs one step: true while a result row is available.
    bool step();
    // Ready to run again: the step position and every bound value cleared.
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    int columnIndex(const QString& name) const; // -1 when absent
    // NULL gives an invalid QVariant; INTEGER qint64, REAL double, TEXT QString.
    QVariant value(int column) const;
    // Typed reads for hot loops: no QVariant in between. utf8() is valid
    // until the next step and empty for NULL.
    bool isNull(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    QByteArrayView utf8(int column) const;

private:
    int parameterIndex(const QString& name) const;

    sqlite3* m_db;
    struct Finalizer {
        void operator()(sqlite3_stmt* stmt) const noexcept;
    };
    std::unique_ptr<sqlite3_stmt, Finalizer> m_stmt;
};

// Resets a reused statement when the scope ends, also by an error, so a
// read never keeps its lock on the file.
class ResetOnExit {
public:
    explicit ResetOnExit(Statement& stmt) : m_stmt(stmt) {}
    ~ResetOnExit() { m_stmt.reset(); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    Statement& m_stmt;
};

} // namespace kavlo::store
