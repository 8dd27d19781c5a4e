// The report over a chain of shops: a counter column, and each counter's
// rows closed by its subtotal, also across page breaks; its CSV.

#include "report/ReportRows.h"

#include "common/QtPrinters.h"
#include "report/Exports.h"
#include "report/Pagination.h"

#include <algorithm>

#include <gtest/gtest.h>

using namespace kavlo;
using namespace kavlo::report;
using kavlo::test::DaySales;
using kavlo::test::TextOf;

namespace {

// The rows of counters "Shop 1", "Shop 2", ... with the given numbers of
// sales of 10.00 each.
PreparedReport PrepareChain(const std::vector<int>& counts)
{
    SaleRows rows;
    std::vector<RowGroup> groups;
    for (std::size_t c = 0; c < counts.size(); ++c) {
        SaleRows sales = DaySales(counts[c]);
        groups.push_back({QStringLiteral("Shop %1").arg(c + 1), counts[c], 10.0 * counts[c]});
        rows.insert(rows.end(), sales.begin(), sales.end());
    }
    PreparedReport::Inputs inputs;
    inputs.started = QDateTime(QDate(2022, 11, 16), QTime(14, 5, 33));
    inputs.total = TotalOf(rows);
    inputs.groups = groups;
    return PreparedReport(ChainSalesReport(), std::make_shared<const SaleRows>(std::move(rows)), inputs);
}

// What a page shows from the top, a line per band: "row Shop 1" for a data
// band (its counter column), "sub Shop 1: 20.00" for a subtotal, "total".
std::vector<QString> Bands(const ReportPage& page)
{
    std::vector<std::pair<double, QString>> found;
    for (const PlacedLine& line : page.lines) {
        const QString name = QString::fromLatin1(line.object->name);
        if (name == u"CounterField")
            found.emplace_back(line.baseline, QStringLiteral("row ") + line.text);
        else if (name == u"Subtotal")
            found.emplace_back(line.baseline, QStringLiteral("sub ") + line.text.mid(9));
        else if (name == u"SysMemo1")
            found.emplace_back(line.baseline, QStringLiteral("total"));
    }
    std::sort(found.begin(), found.end());
    std::vector<QString> bands;
    for (auto& [baseline, text] : found)
        bands.push_back(text);
    return bands;
}

// "row Shop 1" repeated n times collapses to "row Shop 1 x n".
std::vector<QString> Collapsed(const std::vector<QString>& bands)
{
    std::vector<QString> out;
    int repeat = 0;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        ++repeat;
        if (i + 1 < bands.size() && bands[i + 1] == bands[i] && bands[i].startsWith(u"row "))
            continue;
        out.push_back(repeat > 1 ? QStringLiteral("%1 x %2").arg(bands[i]).arg(repeat) : bands[i]);
        repeat = 0;
    }
    return out;
}

TEST(ChainLayout, EachCountersRowsEndInItsSubtotalAcrossPageBreaks)
{
    // Page 1 holds 38 rows (the title takes room), later pages 41; a
    // subtotal (30.24) needs more room than a row (22.68).
    const struct {
        std::vector<int> counts;
        std::vector<std::vector<QString>> pages;
    } cases[] = {
        {{2, 1},
         {{"row Shop 1 x 2", "sub Shop 1: 20.00", "row Shop 2", "sub Shop 2: 10.00", "total"}}},
        {{35, 3},
         {{"row Shop 1 x 35", "sub Shop 1: 350.00", "row Shop 2"},
          {"row Shop 2 x 2", "sub Shop 2: 30.00", "total"}}},
        // A subtotal that fits, but no row after it.
        {{36, 3}, {{"row Shop 1 x 36", "sub Shop 1: 360.00"}, {"row Shop 2 x 3", "sub Shop 2: 30.00", "total"}}},
        // The last row fills page 1: the subtotal opens page 2.
        {{38, 1}, {{"row Shop 1 x 38"}, {"sub Shop 1: 380.00", "row Shop 2", "sub Shop 2: 10.00", "total"}}},
        // One counter alone has its subtotal and the total.
        {{1}, {{"row Shop 1", "sub Shop 1: 10.00", "total"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.counts));
        const PreparedReport report = PrepareChain(c.counts);
        ASSERT_EQ(report.pageCount(), int(c.pages.size()));
        for (int i = 0; i < report.pageCount(); ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(Collapsed(Bands(report.page(i))), c.pages[std::size_t(i)]);
        }
    }
}

TEST(ChainLayout, RowsKeepTheirTextsBesideTheCounter)
{
    const PreparedReport report = PrepareChain({1, 2});
    const ReportPage page = report.page(0);
    EXPECT_EQ(TextOf(page, "CounterHeader"), "Counter");
    EXPECT_EQ(TextOf(page, "RfidField"), "C0001\nC0002\nC0001");
    EXPECT_EQ(TextOf(page, "CounterField"), "Shop 1\nShop 2\nShop 2");
    EXPECT_EQ(TextOf(page, "Subtotal"), "Subtotal Shop 1: 10.00\nSubtotal Shop 2: 20.00");
    EXPECT_EQ(TextOf(page, "SysMemo1"), "Total: 30.00");
    // The subtotals' figures end where the amounts and the total end.
    const double amountsEnd = page.linesOf("AmountField").at(0)->x + page.linesOf("AmountField").at(0)->width;
    for (const PlacedLine* line : page.linesOf("Subtotal"))
        EXPECT_NEAR(line->x + line->width, amountsEnd, 0.01);
}

TEST(ChainLayout, TheShopsReportHasNoCounterAndNoSubtotal)
{
    const PreparedReport report = test::Prepare(DaySales(3));
    EXPECT_TRUE(report.page(0).linesOf("Subtotal").empty());
    EXPECT_TRUE(report.page(0).linesOf("CounterField").empty());
    for (const PagePlan& plan : report.plan())
        EXPECT_TRUE(plan.groupFooters.empty());
}

TEST(ChainLayout, CsvHasACounterColumnAndASubtotalRecordPerCounter)
{
    SaleRows rows = test::AmountRows({1234.5, -20, std::nullopt});
    rows[2].sName = QStringLiteral("Walk-in");
    const QByteArray csv = CsvText(rows, {{QStringLiteral("Shop 1"), 2, 1214.5}, {QStringLiteral("Shop, \"2\""), 1, 0}});
    EXPECT_EQ(csv, "Counter,RFID,Name,Amount,Date\r\n"
                   "Shop 1,C0003,\"Holder 3, Rizal St 0917\",1234.50,2026-12-12 23:00:00\r\n"
                   "Shop 1,C0002,\"Holder 2, Rizal St 0917\",-20.00,2026-12-12 22:00:00\r\n"
                   "Shop 1,,Subtotal,1214.50,\r\n"
                   "\"Shop, \"\"2\"\"\",C0001,Walk-in,,2026-12-12 21:00:00\r\n"
                   "\"Shop, \"\"2\"\"\",,Subtotal,0.00,\r\n");
    EXPECT_TRUE(CsvText(rows).startsWith("RFID,Name,Amount,Date\r\n"));
}

} // namespace
