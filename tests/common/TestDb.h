#pragma once

#include "common/OtherConnection.h"
#include "common/QtPrinters.h"
#include "common/SampleData.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>
#include <vector>

namespace kavlo::test {

// Another program with the file open on a connection of its own, holding
// a lock until it is destroyed (its open transaction is then rolled back).
class HeldLock : public OtherConnection {
public:
    enum class Kind {
        Read,       // in the middle of reading the sales (a report, a backup)
        Write,      // the write lock taken, nothing written yet
        UnsavedSale // a sale written but not yet committed
    };
    HeldLock(const QString& path, Kind kind); // throws std::runtime_error
};

// A real loader.db in a fresh temporary directory.
class TestDb {
public:
    enum class Kind {
        Schema, // made from db/schema.sql, indexes included
        Bare,   // the tables of db/schema.sql without its indexes
        None,   // no file at all
        Foreign, // a database of another program: a table notes, none of the shop's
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

    // What the shop's tables hold, as another program writes and reads it.
    // A null QString or QVariant is NULL.
    void addHolder(const QString& rfid, const QString& name, const QString& address = {},
                   const QString& phone = {}) const;
    // The same with the row id given, for the order of rows by id.
    void addHolderWithId(qint64 id, const QString& rfid, const QString& name, const QString& address = {},
                         const QString& phone = {}) const;
    void addSale(const QString& rfid, const QVariant& amount, const QString& localDateTime) const;
    void changeHolderAddress(const QString& rfid, const QString& address) const;
    void changeSaleAmount(qint64 id, double amount) const;
    void removeSales() const;
    int holderCount() const;
    int saleCount() const;
    // "rfid|name|address|phone|total loads" a holder row, by id; only the
    // card's rows when an RFID is given.
    std::vector<QString> holdersAsText(const QString& rfid = {}) const;
    // "rfid|amount" a sale, by id; the amount as SQLite writes a REAL
    // ("150.0", "-1234.5").
    std::vector<QString> salesAsText() const;
    // The date of the first sale; empty without sales.
    QString firstSaleDate() const;
    // "type name" of every table and index, sorted.
    std::vector<QString> schemaObjects() const;

    // A missing table, for the failures it causes: renamed out of the way,
    // and back again with its rows and indexes.
    void hideTable(const QString& table) const;
    void restoreTable(const QString& table) const;

    std::unique_ptr<HeldLock> holdLock(HeldLock::Kind kind) const;

    // Made-up holders and sales (common/SampleData.h).
    void addSampleData(const SampleData& data) const;

    static QString schemaPath();

private:
    QTemporaryDir m_dir;
};

inline void PrintTo(TestDb::Kind kind, std::ostream* os)
{
    *os << (kind == TestDb::Kind::Schema ? "schema file"
            : kind == TestDb::Kind::Bare  ? "bare file"
            : kind == TestDb::Kind::None  ? "no file"
                                          : "another program's file");
}

} // namespace kavlo::test
