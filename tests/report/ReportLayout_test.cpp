// The layout of the printed sales report: pages, bands, texts, the total.

#include "report/ReportRows.h"

#include "common/QtPrinters.h"
#include "report/FontMeasure.h"
#include "report/TextFit.h"

#include <gtest/gtest.h>

using namespace kavlo;
using namespace kavlo::report;
using kavlo::test::AmountRows;
using kavlo::test::Prepare;
using kavlo::test::DaySales;
using kavlo::test::TextOf;

namespace {

constexpr double Near = 0.01; // units

const double Margin = SalesReport().page.marginUnits();

struct BreakCase {
    int rows;
    std::vector<int> rowsPerPage;
    int totalPage;      // 0: no total
    double totalBandTop; // from the top margin of its page
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.rows << " rows"; }

class PageBreaks : public ::testing::TestWithParam<BreakCase> {};

} // namespace

// Page 1 holds the title, the header and 38 rows; later pages the header
// and 41 rows. The footer (37.80) needs more room than a row (22.68).
TEST_P(PageBreaks, RowsAndTotalLandWhereTheBandsFit)
{
    const BreakCase& c = GetParam();
    const PreparedReport report = Prepare(DaySales(c.rows));
    ASSERT_EQ(report.pageCount(), int(c.rowsPerPage.size()));

    int nextRow = 0;
    for (int i = 0; i < report.pageCount(); ++i) {
        const ReportPage page = report.page(i);
        SCOPED_TRACE("page " + std::to_string(i + 1));
        EXPECT_EQ(page.linesOf("frxDBDataset1rfid_no").size(), std::size_t(c.rowsPerPage[std::size_t(i)]));
        // Rows in their order, none twice, none lost.
        for (const PlacedLine* l : page.linesOf("frxDBDataset1rfid_no"))
            EXPECT_EQ(l->text, report.rows()[std::size_t(nextRow++)].rfid_no);
        EXPECT_EQ(page.linesOf("Memo1").size(), i == 0 ? 1u : 0u) << "title on page 1 only";
        EXPECT_EQ(TextOf(page, "Memo3"), "RFID") << "header on every page";
        EXPECT_EQ(TextOf(page, "Page"), QString::number(i + 1));
        EXPECT_EQ(page.linesOf("SysMemo1").size(), i + 1 == c.totalPage ? 1u : 0u);
    }
    EXPECT_EQ(nextRow, c.rows);

    if (c.totalPage > 0) {
        const ReportPage page = report.page(c.totalPage - 1);
        const PlacedLine* total = page.linesOf("SysMemo1").at(0);
        const double objectTop = total->baseline - FontMeasure(SalesReport().font).ascent();
        EXPECT_NEAR(objectTop - 7.56 - Margin, c.totalBandTop, Near);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RowCounts, PageBreaks,
    ::testing::Values(BreakCase{0, {0}, 0, 0}, BreakCase{1, {1}, 1, 68.03 + 22.68 + 22.68},
                      BreakCase{36, {36}, 1, 68.03 + 22.68 + 36 * 22.68}, BreakCase{37, {37, 0}, 2, 22.68},
                      BreakCase{38, {38, 0}, 2, 22.68}, BreakCase{39, {38, 1}, 2, 2 * 22.68},
                      BreakCase{79, {38, 41, 0}, 3, 22.68}, BreakCase{80, {38, 41, 1}, 3, 2 * 22.68}));

TEST(ReportLayout, PageFooterStandsAtTheBottomOfEveryPage)
{
    const PreparedReport report = Prepare(DaySales(50));
    const double bandTop = Margin + SalesReport().page.bodyHeight() - 22.68;
    const double ascent = FontMeasure(SalesReport().font).ascent();
    for (int i = 0; i < report.pageCount(); ++i) {
        const PlacedLine* number = report.page(i).linesOf("Page").at(0);
        EXPECT_NEAR(number->baseline - ascent, bandTop + 1.89, Near);
        // Centred on the band: the band's centre is 370.20 from its left.
        EXPECT_NEAR(number->x + number->width / 2, Margin + 370.205, Near);
    }
}

// The amount heading, every amount and the total end on one right edge,
// 585.83 units (155 mm) from the band's left.
TEST(ReportLayout, FiguresShareOneRightEdge)
{
    const PreparedReport report = Prepare(AmountRows({1234.5, -20, 0.5, 100000}));
    const ReportPage page = report.page(0);
    const double edge = Margin + 585.83;
    std::vector<const PlacedLine*> figures = page.linesOf("frxDBDataset1fAmount");
    figures.push_back(page.linesOf("Memo6").at(0));
    figures.push_back(page.linesOf("SysMemo1").at(0));
    ASSERT_EQ(figures.size(), 6u);
    for (const PlacedLine* l : figures)
        EXPECT_NEAR(l->x + l->width, edge, Near) << l->text.toStdString();
}

namespace {
struct TotalCase {
    std::vector<std::optional<double>> amounts;
    const char* total;
};
void PrintTo(const TotalCase& c, std::ostream* os) { *os << c.total; }
class Totals : public ::testing::TestWithParam<TotalCase> {};
} // namespace

// "#,##.00": groups, two decimals, no digit forced before the point.
TEST_P(Totals, FooterShowsTheSumOfThePrintedRows)
{
    const PreparedReport report = Prepare(AmountRows(GetParam().amounts));
    EXPECT_EQ(TextOf(report.page(report.pageCount() - 1), "SysMemo1"), QString::fromUtf8(GetParam().total));
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, Totals,
    ::testing::Values(TotalCase{{1234.5}, "Total: 1,234.50"}, TotalCase{{-20}, "Total: -20.00"},
                      TotalCase{{0.5}, "Total: .50"}, TotalCase{{0}, "Total: .00"},
                      TotalCase{{1000, -1000}, "Total: .00"}, TotalCase{{-1234.5}, "Total: -1,234.50"},
                      TotalCase{{std::nullopt, 2.25}, "Total: 2.25"}, TotalCase{{0.1, 0.2}, "Total: .30"},
                      TotalCase{{500000, 600000, 0.01}, "Total: 1,100,000.01"}));

TEST(ReportLayout, AmountsUseTheirFieldPatternAndNullPrintsNothing)
{
    const PreparedReport report = Prepare(AmountRows({0.5, std::nullopt, -1234.5}));
    const ReportPage page = report.page(0);
    const auto amounts = page.linesOf("frxDBDataset1fAmount");
    ASSERT_EQ(amounts.size(), 2u); // the NULL amount shows no text at all
    EXPECT_EQ(amounts[0]->text, "0.50");
    EXPECT_EQ(amounts[1]->text, "-1,234.50");
    EXPECT_EQ(page.linesOf("frxDBDataset1dDate").size(), 3u);
}

// A holder text wider than the name column shows its first line only: it
// wraps at the last blank that fits, the rest is cut off. A line break in
// the text cuts there.
TEST(ReportLayout, LongHolderTextIsCutToOneLine)
{
    std::vector<SaleRow> rows = DaySales(2);
    QString longName = QStringLiteral("Maria Concepcion Dela Cruz-Santos, Unit 12B Tower Two, 4455 Epifanio "
                                      "de los Santos Avenue, Barangay Wack-Wack Greenhills East 0917-555-0101");
    rows[0].sName = longName;
    rows[1].sName = QStringLiteral("Ana Reyes, first line\nsecond line 0917");
    const PreparedReport report = Prepare(rows);
    const ReportPage page = report.page(0);
    const auto names = page.linesOf("frxDBDataset1sName");
    ASSERT_EQ(names.size(), 2u);
    const FontMeasure measure(SalesReport().font);
    EXPECT_LE(names[0]->width, 351.50);
    EXPECT_TRUE(longName.startsWith(names[0]->text));
    const QString next = longName.mid(names[0]->text.size());
    EXPECT_TRUE(next.startsWith(QLatin1Char(' '))) << "cut at a blank";
    // The next word would not have fitted.
    const QString withNextWord = longName.left(longName.indexOf(QLatin1Char(' '), names[0]->text.size() + 1));
    EXPECT_GT(measure.width(withNextWord, false), 351.50);
    EXPECT_EQ(names[1]->text, "Ana Reyes, first line");
}

// "Printed Date: " with the date and a time with seconds and an AM/PM mark
// is wider than its object: it wraps at the last blank that fits, and the
// second line (the time) is cut off. The line ends at the object's right.
TEST(ReportLayout, PrintedDateLineWrapsAndKeepsItsFirstLine)
{
    const QDateTime started(QDate(2022, 11, 16), QTime(14, 5, 33));
    EXPECT_EQ(ReportDateText(started.date()), "11/16/22");
    EXPECT_EQ(ReportTimeText(started.time()), "2:05:33 PM") << "the long time format without the zone";

    const PreparedReport report = Prepare(DaySales(1), "2022-11-01", "2022-11-16", started);
    const auto lines = report.page(0).linesOf("Date");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->text, "Printed Date: 11/16/22");
    EXPECT_NEAR(lines[0]->x + lines[0]->width, Margin + 555.59 + 177.64, Near);
    EXPECT_EQ(TextOf(report.page(0), "Memo7"), "Dated: 2022-11-01~2022-11-16");
    EXPECT_EQ(TextOf(report.page(0), "Memo1"), "Brimtide");
}

// The layout sums cached advances; the font shaping the whole line must
// agree, or right-aligned figures would miss their edge on paper.
TEST(ReportLayout, MeasuredWidthsAgreeWithTheFont)
{
    const FontMeasure measure(SalesReport().font);
    for (bool bold : {false, true}) {
        QFont font = ReportFont(SalesReport().font, bold, 10);
        font.setPixelSize(1000);
        const QFontMetricsF metrics(font);
        const double unitsPerPixel = 10 * 96.0 / 72.0 / 1000;
        for (const char* text : {"AVA Wa To", "fifl office", "-1,234,567.50", "2026-12-12 09:00:00", "Niño Ñuñez",
                                 "₱150.00", "Walk-in", "Total: .50"})
            EXPECT_NEAR(measure.width(QString::fromUtf8(text), bold),
                        metrics.horizontalAdvance(QString::fromUtf8(text)) * unitsPerPixel, 1e-6)
                << text << (bold ? " bold" : "");
    }
}

namespace {
struct FitCase {
    const char* text;
    double width;
    double height;
    std::vector<const char*> lines;
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << '"' << c.text << "\" in " << c.width << 'x' << c.height; }
class Fitting : public ::testing::TestWithParam<FitCase> {};
} // namespace

// Widths from the real font; one line of 10 pt Arial (Liberation Sans) is
// 14.90 units high, the next starts 15.33 lower.
TEST_P(Fitting, TextWrapsAtBlanksAndIsCutAtTheHeight)
{
    const FitCase& c = GetParam();
    const FontMeasure measure(SalesReport().font);
    QStringList got;
    for (const FittedLine& l : FitText(QString::fromUtf8(c.text), c.width, c.height, false, measure)) {
        got << l.text;
        EXPECT_LE(l.width, c.width + 1e-6) << l.text.toStdString();
    }
    QStringList want;
    for (const char* l : c.lines)
        want << QString::fromUtf8(l);
    EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Fitting,
    ::testing::Values(FitCase{"Printed Date: 11/16/2022 2:05:33 PM", 177.64, 18.90, {"Printed Date: 11/16/2022"}},
                      FitCase{"Printed Date: 11/16/2022 2:05:33 PM", 177.64, 40, {"Printed Date: 11/16/2022", "2:05:33 PM"}},
                      FitCase{"Printed Date: 11/16/2022 2:05:33 PM", 100, 60, {"Printed Date:", "11/16/2022", "2:05:33 PM"}},
                      FitCase{"short", 100, 18.90, {"short"}},
                      FitCase{"", 100, 18.90, {}},
                      FitCase{"one\r\ntwo\nthree", 100, 60, {"one", "two", "three"}},
                      FitCase{"a  b", 8, 60, {"a", "b"}},
                      FitCase{"WWWWWWWWWW", 40, 40, {"WWW", "WWW"}},
                      FitCase{"no room", 100, 10, {}}));
