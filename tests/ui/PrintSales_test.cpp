// The Print button: what it prints, when it lists first, the d1/d2 values,
// where the grid stands afterwards and how errors reach the operator.

#include "report/ReportRows.h"

#include "common/QtPrinters.h"
#include "common/ScriptedPrompts.h"
#include "common/TestDb.h"
#include "store/Connection.h"
#include "store/SalesList.h"
#include "store/SqliteError.h"
#include "ui/PrintSales.h"
#include "ui/ReportPreview.h"

#include <gtest/gtest.h>

#include <optional>

using namespace kavlo;
using namespace kavlo::report;
using kavlo::ui::PrintSales;
using kavlo::ui::ReportPreview;
using kavlo::test::TestDb;
using kavlo::test::TextOf;

namespace {

// The report page as Print sees it: a real loader.db, the rows its last
// "Report" listed, the two date fields and the grid's current row.
struct ReportPageState {
    TestDb db;
    store::Connection conn;
    // Empty until a listing succeeds.
    std::optional<SaleRows> listed;
    QString from = QStringLiteral("2026-12-01");
    QString to = QStringLiteral("2026-12-05");
    // The dates the last successful listing used. Tests compare them with from and to after
    // printing.
    QString listedFrom, listedTo;
    double listedTotal = 0;
    // Counts every call to report(), failed ones included, so a test can tell whether Print listed
    // again.
    int listings = 0;
    int currentRow = -1;

    ReportPageState()
    {
        db.addHolder("04A1", "Ana Reyes", "Rizal St", "0917");
        // Twelve sales, one a day at 10:00, each for 10 times its day. Days 1 to 5 therefore total
        // 10 + 20 + 30 + 40 + 50 = 150.
        for (int day = 1; day <= 12; ++day)
            db.addSale("04A1", day * 10, QStringLiteral("2026-12-%1 10:00:00").arg(day, 2, 10, QLatin1Char('0')));
        conn.setDatabase(db.path());
    }

    void report() // "Report"
    {
        ++listings;
        // Reset before the query, so an exception from ListSales leaves nothing listed and keeps
        // the old listed dates and total.
        listed.reset();
        listed = store::ListSales(conn, from, to);
        listedFrom = from;
        listedTo = to;
        listedTotal = TotalOf(*listed);
        currentRow = listed->empty() ? -1 : 0;
    }

    // "Report" as the window runs it: an error shows in the error box and
    // leaves nothing listed.
    void reportShowingErrors(test::ScriptedPrompts& prompts)
    {
        try {
            report();
        } catch (const store::SqliteError& e) {
            // The error text goes to the error box and the exception stops here, so the caller
            // only finds that nothing was listed.
            prompts.error(QString::fromUtf8(e.what()));
        }
    }

    PrintSales::Page page()
    {
        // Every callback captures this, so the state must outlive the PrintSales built from it.
        // listedRows answers nullptr while nothing is listed. walkedToEnd moves the current row to
        // the last listed row, or to -1 when there are no rows.
        return {.listedRows = [this]() -> const SaleRows* { return listed ? &*listed : nullptr; },
                .listedTotal = [this] { return listedTotal; },
                .listRows = [this] { report(); },
                .dateFrom = [this] { return from; },
                .dateTo = [this] { return to; },
                .listedFrom = [this] { return listedFrom; },
                .listedTo = [this] { return listedTo; },
                .walkedToEnd = [this] { currentRow = listed ? int(listed->size()) - 1 : -1; }};
    }
};

QStringList Column(const ReportPage& page, const char* object)
{
    QStringList texts;
    // The texts of every line the page placed for the named object, in the page's order.
    for (const PlacedLine* l : page.linesOf(object))
        texts << l->text;
    return texts;
}

} // namespace

// "Dated:" and the rows below it always name the same days: dates changed
// after "Report" are listed anew before printing; unchanged ones are not.
TEST(PrintSales, DatesChangedAfterReportAreListedBeforePrinting)
{
    const struct {
        const char* from;
        const char* to;
        QStringList dates;
        const char* total;
        int listings;
    } cases[] = {
        {"2026-12-01", "2026-12-05",
         {"2026-12-05 10:00:00", "2026-12-04 10:00:00", "2026-12-03 10:00:00", "2026-12-02 10:00:00",
          "2026-12-01 10:00:00"},
         "Total: 150.00", 1},
        {"2026-12-10", "2026-12-11", {"2026-12-11 10:00:00", "2026-12-10 10:00:00"}, "Total: 210.00", 2},
        {"2026-12-01", "2026-12-02", {"2026-12-02 10:00:00", "2026-12-01 10:00:00"}, "Total: 30.00", 2},
        {"2026-12-12", "2026-12-05", {}, nullptr, 2},
    };
    // Each case first lists the default range, 1 to 5 December, then changes the dates. Only the
    // first case keeps them, so only it prints without a second listing. Days 10 and 11 total 100
    // + 110 = 210. A range whose first day falls after its last lists nothing and prints no total.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "~" + c.to);
        ReportPageState state;
        state.report();
        state.from = QString::fromLatin1(c.from);
        state.to = QString::fromLatin1(c.to);
        PrintSales print(state.page());
        const auto report = print.prepare();
        const ReportPage page = report->page(0);
        EXPECT_EQ(TextOf(page, "Memo7"), QStringLiteral("Dated: %1~%2").arg(c.from, c.to));
        EXPECT_EQ(Column(page, "frxDBDataset1dDate"), c.dates);
        EXPECT_EQ(TextOf(page, "SysMemo1"), c.total ? QString::fromLatin1(c.total) : QString());
        EXPECT_EQ(state.listings, c.listings);
        EXPECT_EQ(state.listedFrom, state.from);
    }
}

TEST(PrintSales, EmptyFirstDayPrintsNothingBeforeTheTilde)
{
    ReportPageState state;
    state.from.clear();
    state.to = QStringLiteral("2026-12-02");
    state.report();
    PrintSales print(state.page());
    const auto report = print.prepare();
    EXPECT_EQ(TextOf(report->page(0), "Memo7"), "Dated: ~2026-12-02");
    EXPECT_EQ(report->rows().size(), 2u) << "an empty first day lists from the oldest sale";
}

TEST(PrintSales, PrintBeforeAnyReportListsTheRangeFirstAndEndsOnTheLastRow)
{
    ReportPageState state;
    PrintSales print(state.page());
    int previews = 0;
    // The runner stands in place of the preview window and sees the prepared report.
    print.setPreviewRunner([&](ReportPreview& preview) {
        ++previews;
        EXPECT_EQ(TextOf(preview.report().page(0), "Memo7"), "Dated: 2026-12-01~2026-12-05");
        EXPECT_EQ(preview.report().rows().size(), 5u);
    });
    print.RzButton13Click();
    EXPECT_EQ(state.listings, 1);
    EXPECT_EQ(previews, 1);
    // Five rows were listed, so walking to the end leaves index 4 current.
    EXPECT_EQ(state.currentRow, 4) << "the grid's current row is the last row";

    print.RzButton13Click(); // listed now: no second query
    EXPECT_EQ(state.listings, 1);
    EXPECT_EQ(previews, 2);
}

TEST(PrintSales, EmptyListPrintsOnePageWithoutTotal)
{
    ReportPageState state;
    state.from = QStringLiteral("2027-01-01");
    state.to = QStringLiteral("2027-01-31");
    state.report();
    PrintSales print(state.page());
    const auto report = print.prepare();
    ASSERT_EQ(report->pageCount(), 1);
    EXPECT_EQ(TextOf(report->page(0), "Memo2"), "Name");
    EXPECT_EQ(TextOf(report->page(0), "Page"), "1");
    EXPECT_TRUE(report->page(0).linesOf("SysMemo1").empty());
    EXPECT_EQ(state.currentRow, -1);
}

TEST(PrintSales, ValueCallbackAnswersD1AndD2ExactlyAndNothingElse)
{
    ReportPageState state;
    PrintSales print(state.page());
    const struct {
        const char* name;
        QVariant value;
    } cases[] = {{"d1", QStringLiteral("2026-12-01")},
                 {"d2", QStringLiteral("2026-12-05")},
                 {"D1", {}},
                 {" d1", {}},
                 {"d3", {}},
                 {"SUM(<frxDBDataset1.\"fAmount\">,MasterData1,2)", {}}};
    // value starts invalid and stays invalid for any name other than exactly "d1" or "d2": a
    // different case, a leading space or an expression gets no answer. A match holds the date
    // field's text as a QString.
    for (const auto& c : cases) {
        QVariant value;
        print.frxReportGetValue(QString::fromLatin1(c.name), value);
        EXPECT_EQ(value, c.value) << c.name;
        if (c.value.isValid()) {
            EXPECT_EQ(value.typeId(), QMetaType::QString) << c.name;
        }
    }
}

TEST(PrintSales, QueryErrorRisesToTheHandlerAndNoPreviewOpens)
{
    ReportPageState state;
    // Hiding the table makes the listing query throw SqliteError, which RzButton13Click lets
    // through to its caller.
    state.db.hideTable("sales");
    PrintSales print(state.page());
    int previews = 0;
    print.setPreviewRunner([&](ReportPreview&) { ++previews; });
    try {
        print.RzButton13Click();
        FAIL() << "no error";
    } catch (const store::SqliteError& e) {
        EXPECT_STREQ(e.what(), "no such table: sales");
    }
    EXPECT_EQ(previews, 0);
    // The next press tries again.
    state.db.restoreTable("sales");
    // The table is restored and the connection dropped before the retry, and that press lists and
    // opens one preview.
    state.conn.Disconnect();
    print.RzButton13Click();
    EXPECT_EQ(previews, 1);
}

TEST(PrintSales, ListingThatFailsQuietlyPrintsNothing)
{
    ReportPageState state;
    state.db.hideTable("sales");
    test::ScriptedPrompts prompts;
    PrintSales::Page page = state.page();
    // listRows is replaced by the variant that shows the error and swallows it. Print then finds
    // nothing listed, opens no preview and adds no error of its own.
    page.listRows = [&] { state.reportShowingErrors(prompts); };
    PrintSales print(page);
    int previews = 0;
    print.setPreviewRunner([&](ReportPreview&) { ++previews; });
    print.RzButton13Click();
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(prompts.errors, QStringList{"no such table: sales"}) << "the listing's own error, once";
}
