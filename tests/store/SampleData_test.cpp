// The benchmarks' made-up files: the same rows as the statements their
// figures were first measured with (kept here as the reference), so the
// figures stay comparable.

#include "common/SampleData.h"

#include "common/TestDb.h"

#include <gtest/gtest.h>

using kavlo::test::SampleData;
using kavlo::test::TestDb;

namespace {

struct SampleCase {
    const char* name;
    SampleData data;
    QString reference; // %1 holders, %2 sales
};

void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.name; }

const char* const kHolders = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO customers(sRFID, sName, sAddress, sPhone) ";
const char* const kSales = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                           "INSERT INTO sales(rfid_no, fAmount, dDate) ";

QString reference(const char* holders, const char* sales)
{
    return QString::fromLatin1(kHolders) + holders + ";" + kSales + sales + ";";
}

class SampleDataTest : public testing::TestWithParam<SampleCase> {};

std::vector<QString> rows(const TestDb& db)
{
    std::vector<QString> all = db.column(
        "SELECT id || '|' || sRFID || '|' || sName || '|' || sAddress || '|' || sPhone || '|' || "
        "quote(iTotalLoads) FROM customers ORDER BY id");
    for (const QString& sale : db.column("SELECT id || '|' || rfid_no || '|' || typeof(fAmount) || ' ' || "
                                         "fAmount || '|' || dDate FROM sales ORDER BY id"))
        all.push_back(sale);
    return all;
}

} // namespace

TEST_P(SampleDataTest, MakesTheRowsTheBenchmarksWereMeasuredOn)
{
    const SampleCase& c = GetParam();
    TestDb made;
    made.addSampleData(c.data);
    TestDb expected;
    expected.exec(c.reference.arg(c.data.holders).arg(c.data.sales));

    const std::vector<QString> got = rows(made);
    EXPECT_EQ(got.size(), std::size_t(c.data.holders + c.data.sales));
    EXPECT_EQ(got, rows(expected));
}

INSTANTIATE_TEST_SUITE_P(
    , SampleDataTest,
    testing::Values(
        SampleCase{"CardRecord", SampleData::cardRecordFile(50, 400),
                   (reference(
                       "SELECT printf('%08X', i * 7919), 'Holder ' || i, 'Street ' || i, '0917' || i FROM n",
                       "SELECT printf('%08X', (i % %1 + 1) * 7919), 50, "
                       "datetime('2020-01-01', '+' || (i * 60) || ' seconds') FROM n"))},
        SampleCase{"PrintedReport", SampleData::printedReportFile(50, 400),
                   (reference(
                       "SELECT printf('%08X', i), 'Holder ' || i, i || ' Rizal Street, Pasig', '0917-555-' || i FROM n",
                       "SELECT CASE WHEN i % 3 THEN printf('%08X', 1 + i % %1) ELSE 'WALK' || i END, "
                       "(i % 200) * 5.0, datetime('2026-11-01', '+' || (i * 25 / 1000) || ' seconds') FROM n"))},
        SampleCase{"ReportPage", SampleData::reportPageFile(50, 400),
                   (reference(
                       "SELECT printf('%08X', i * 7919), 'Holder ' || i, i || ' Mabini St., Poblacion', "
                       "'0917 555 ' || printf('%04d', i % 10000) FROM n",
                       "SELECT CASE WHEN i % 10 = 0 THEN printf('W%07X', i % 50000) "
                       "ELSE printf('%08X', ((i * 37) % %1 + 1) * 7919) END, "
                       "(i % 20) * 50 - 100, datetime('2016-01-01', '+' || (i * 315) || ' seconds') FROM n"))}),
    [](const auto& info) { return std::string(info.param.name); });
