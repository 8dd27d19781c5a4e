#pragma once

#include "common/QtPrinters.h"
#include "store/SampleData.h"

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
        Bare,   // the tables of db/schema.sql without its indexes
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

    // A missing table, for the failures it causes: renamed out of the way,
    // and back again with its rows and indexes.
    void hideTable(const QString& table) const;
    void restoreTable(const QString& table) const;

    // Made-up holders and sales through the store (store/SampleData.h).
    void addSampleData(const store::SampleData& data) const;

    static QString schemaPath();

private:
    QTemporaryDir m_dir;
};

inline void PrintTo(TestDb::Kind kind, std::ostream* os)
{
    *os << (kind == TestDb::Kind::Schema ? "schema file" : kind == TestDb::Kind::Bare ? "bare file" : "no file");
}

} // namespace kavlo::test
