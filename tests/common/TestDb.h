#pragma once

#include "common/QtPrinters.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <vector>

namespace kavlo::test {

// A real loader.db in a fresh temporary directory.
class TestDb {
public:
    enum class Kind {
        Schema, // made from db/schema.sql, indexes included
        Bare,   // the two tables with their columns only, no index
        None,   // no file at all
    };
    explicit TestDb(Kind kind = Kind::Schema);

    QString dir() const { return m_dir.path(); }
    QString path() const { return m_dir.filePath("loader.db"); }

    // Runs SQL on its own connection (not the program's).
    void exec(const QString& sql) const;
    // The first column of every row of a query, as text (NULL reads "NULL").
    std::vector<QString> column(const QString& sql) const;
    // A single value.
    QVariant scalar(const QString& sql) const;

    static QString schemaPath();
    static QString bareSchema();

private:
    QTemporaryDir m_dir;
};

inline void PrintTo(TestDb::Kind kind, std::ostream* os)
{
    *os << (kind == TestDb::Kind::Schema ? "schema file" : kind == TestDb::Kind::Bare ? "bare file" : "no file");
}

} // namespace kavlo::test
