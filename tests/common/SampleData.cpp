/*
 * Makes the made-up rows inside SQLite. Each of two INSERT ... SELECT statements counts i upward
 * with a recursive CTE and builds every column from i, so one step writes all holders or all
 * sales. The SampleData fields become named parameters, bound only where a statement names them.
 * AddSampleData runs the holder statement, then the sales statement, under one transaction with a
 * single commit. The three factories only fill in fields.
 */
#include "common/SampleData.h"

#include "store/Connection.h"
#include "store/Statement.h"
#include "store/Transaction.h"

#include <QVariant>

#include <utility>

namespace kavlo::test {

using store::Connection;
using store::Statement;
using store::Transaction;

namespace {

// The card of holder i is i * cardStep in eight hex digits. With the default cardStep 7919, holder
// 2 gets 15838, printed 00003DDE.
const QString kHolders = QStringLiteral(
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :holders) "
    "INSERT INTO customers(sRFID, sName, sAddress, sPhone) "
    "SELECT printf('%08X', i * :cardStep), 'Holder ' || i, printf(:address, i), "
    "printf(:phone, CASE WHEN :phoneCycle > 0 THEN i % :phoneCycle ELSE i END) FROM n");

// A sale not made by a walk-in card rebuilds a holder's card with the same printf('%08X', n *
// cardStep) as kHolders, so it matches a holder row. The date offset uses integer division,
// because every operand is bound as an integer: with spanSeconds = sales * 60, sale i falls i
// minutes after firstDate.
const QString kSales = QStringLiteral(
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :sales) "
    "INSERT INTO sales(rfid_no, fAmount, dDate) "
    "SELECT CASE WHEN :walkInEvery > 0 AND i % :walkInEvery = 0 "
    "THEN printf(:walkInCard, CASE WHEN :walkInCards > 0 THEN i % :walkInCards ELSE i END) "
    "ELSE printf('%08X', ((i * :holderStride) % :holders + 1) * :cardStep) END, "
    ":amount + (i % :amountCycle) * :amountStep, "
    "datetime(:firstDate, '+' || (i * :spanSeconds / :sales) || ' seconds') FROM n");

// Binds every option the statement names.
void bindOptions(Statement& stmt, const SampleData& d)
{
    // The ints and the qint64 fall through to bindInt64 and the double fields go to bindDouble, so
    // the amount arithmetic in SQL stays floating-point.
    const std::pair<const char*, QVariant> options[] = {
        {"holders", d.holders},         {"cardStep", d.cardStep},       {"address", d.address},
        {"phone", d.phone},             {"phoneCycle", d.phoneCycle},   {"sales", d.sales},
        {"holderStride", d.holderStride}, {"walkInEvery", d.walkInEvery}, {"walkInCard", d.walkInCard},
        {"walkInCards", d.walkInCards}, {"amount", d.amount},           {"amountCycle", d.amountCycle},
        {"amountStep", d.amountStep},   {"firstDate", d.firstDate},     {"spanSeconds", d.spanSeconds},
    };
    for (const auto& [key, value] : options) {
        const QString name = QString::fromLatin1(key);
        // One list serves both statements, so names a statement does not use are skipped.
        if (!stmt.hasParameter(name))
            continue;
        if (value.typeId() == QMetaType::QString)
            stmt.bindText(name, value.toString());
        else if (value.typeId() == QMetaType::Double)
            stmt.bindDouble(name, value.toDouble());
        else
            stmt.bindInt64(name, value.toLongLong());
    }
}

} // namespace

void AddSampleData(Connection& conn, const SampleData& data)
{
    Transaction all(conn.handle(), Transaction::Lock::Deferred);
    for (const auto& [count, sql] : {std::pair{data.holders, kHolders}, std::pair{data.sales, kSales}}) {
        // A recursive count from 1 always makes one row: none is none.
        if (count <= 0)
            continue;
        Statement insert(conn.handle(), sql);
        bindOptions(insert, data);
        // A single step runs the whole INSERT ... SELECT.
        insert.step();
    }
    all.commit();
}

SampleData SampleData::cardRecordFile(int holders, int sales)
{
    SampleData d;
    d.holders = holders;
    d.sales = sales;
    d.amount = 50;
    d.firstDate = QStringLiteral("2020-01-01");
    // qint64 keeps sales * 60 from overflowing an int once sales passes about 35 million.
    d.spanSeconds = qint64(sales) * 60;
    return d;
}

SampleData SampleData::reportPageFile(int holders, int sales)
{
    SampleData d;
    d.holders = holders;
    d.address = QStringLiteral("%d Mabini St., Poblacion");
    d.phone = QStringLiteral("0917 555 %04d");
    d.phoneCycle = 10000;
    d.sales = sales;
    d.holderStride = 37;
    d.walkInEvery = 10;
    d.walkInCard = QStringLiteral("W%07X");
    d.walkInCards = 50000;
    d.amount = -100;
    d.amountCycle = 20;
    d.amountStep = 50;
    d.firstDate = QStringLiteral("2016-01-01");
    // At 315 seconds a sale, a million sales span 315,000,000 seconds, which is about ten years.
    d.spanSeconds = qint64(sales) * 315;
    return d;
}

SampleData SampleData::printedReportFile(int holders, int sales)
{
    SampleData d;
    d.holders = holders;
    d.cardStep = 1;
    d.address = QStringLiteral("%d Rizal Street, Pasig");
    d.phone = QStringLiteral("0917-555-%d");
    d.sales = sales;
    d.walkInEvery = 3;
    d.walkInCard = QStringLiteral("WALK%d");
    d.amount = 0;
    d.amountCycle = 200;
    d.amountStep = 5;
    d.firstDate = QStringLiteral("2026-11-01");
    // This is integer division: 1000 sales span 25 seconds, and fewer than 40 sales all share
    // firstDate.
    d.spanSeconds = sales / 40;
    return d;
}

} // namespace kavlo::test
