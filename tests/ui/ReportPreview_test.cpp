// The preview: how it opens, paging, painting on demand, and its printer
// giving the same pages as the PDF export.

#include "report/ReportRows.h"

#include "common/PdfText.h"
#include "common/QtPrinters.h"
#include "report/Exports.h"
#include "ui/ReportPreview.h"

#include <QAction>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kavlo;
using namespace kavlo::report;
using kavlo::ui::PageView;
using kavlo::ui::ReportPreview;
using kavlo::test::Prepare;
using kavlo::test::ReadPdf;
using kavlo::test::DaySales;
using kavlo::test::TextOf;

TEST(ReportPreview, OpensModalMaximisedAtOneHundredPercent)
{
    const PreparedReport report = Prepare(DaySales(3));
    ReportPreview preview(report);
    EXPECT_TRUE(preview.isModal());
    EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized);
    // The preview starts at zoom 1.0 on page index 0, the first page.
    EXPECT_EQ(preview.zoom(), 1.0);
    EXPECT_EQ(preview.currentPage(), 0);
    // Letter at 96 dpi is 816 x 1056 pixels: one unit, one pixel.
    ASSERT_EQ(preview.pageView()->logicalDpiX(), 96);
    // The hint is the page size plus 24 pixels each way; at zoom 2 the page doubles to 1632 x 2112
    // while the 24 stays fixed.
    EXPECT_EQ(preview.pageView()->sizeHint(), QSize(816 + 24, 1056 + 24));
    preview.setZoom(2.0);
    EXPECT_EQ(preview.pageView()->sizeHint(), QSize(1632 + 24, 2112 + 24));
}

TEST(ReportPreview, PagesAreLaidOutAndPaintedWhenShown)
{
    const PreparedReport report = Prepare(DaySales(100)); // 3 pages
    ReportPreview preview(report);
    // painted carries the index of the page just painted, so the spy tells which page reached the
    // screen.
    QSignalSpy painted(preview.pageView(), &PageView::painted);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    // Painting waits for the window to be exposed, so the test allows up to ten seconds for the
    // first paint, which must be page 0.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.isEmpty(); }, 10000));
    EXPECT_EQ(painted.last().at(0).toInt(), 0);

    // End jumps to the last index, 2, whose Page text reads "3" because page labels count from
    // one.
    QTest::keyClick(&preview, Qt::Key_End);
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_EQ(TextOf(preview.pageView()->shownPage(), "Page"), "3");
    // The new page is painted on demand after the jump, so the spy's last entry becomes 2 only
    // later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return painted.last().at(0).toInt() == 2; }, 10000));

    // PageUp steps back one page, and Home returns to index 0.
    QTest::keyClick(&preview, Qt::Key_PageUp);
    EXPECT_EQ(preview.currentPage(), 1);
    preview.showPage(99); // past the end: the last page
    EXPECT_EQ(preview.currentPage(), 2);
    QTest::keyClick(&preview, Qt::Key_Home);
    EXPECT_EQ(preview.currentPage(), 0);
}

namespace {

// What a printer writes when it prints to a file, and the export beside it.
struct PrintedAndExported {
    std::vector<test::PdfPage> printed;
    std::vector<test::PdfPage> exported;
};

// setUp, when given, adjusts the printer after its output file is set and before printing. Both
// PDFs are read inside the return statement, before dir is destroyed and removes its files.
PrintedAndExported PrintToFile(const PreparedReport& report, const std::function<void(QPrinter&)>& setUp = {})
{
    QTemporaryDir dir;
    ReportPreview preview(report);
    // The printer Print uses, sent to a file instead of its queue.
    QPrinter& printer = preview.printer();
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    if (setUp)
        setUp(printer);
    EXPECT_TRUE(preview.print(printer));
    // The export of the same report, the reference the printed pages are compared with.
    ExportPdf(report, dir.filePath("exported.pdf"));
    return {ReadPdf(dir.filePath("printed.pdf")), ReadPdf(dir.filePath("exported.pdf"))};
}

} // namespace

TEST(ReportPreview, PrinterGetsTheSamePagesAsTheExport)
{
    const PreparedReport report = Prepare(DaySales(80)); // 3 pages, total alone on the last
    const PrintedAndExported pdf = PrintToFile(report);
    ASSERT_EQ(pdf.exported.size(), 3u);
    ASSERT_EQ(pdf.printed.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Page by page the text lines match, and each page measures 612 by 792 points, the size of
        // Letter paper.
        EXPECT_EQ(pdf.printed[i].lines(), pdf.exported[i].lines()) << "page " << i + 1;
        EXPECT_NEAR(pdf.printed[i].width, 612, 0.5);
        EXPECT_NEAR(pdf.printed[i].height, 792, 0.5);
    }
    EXPECT_EQ(pdf.exported[2].lines().back(), "3");
}

TEST(ReportPreview, PrintsTheChosenPageRange)
{
    const PreparedReport report = Prepare(DaySales(80));
    const PrintedAndExported pdf = PrintToFile(report, [](QPrinter& p) {
        p.setPrintRange(QPrinter::PageRange);
        // The range counts from one, so pages 2 and 3 print as printed[0] and printed[1], matching
        // exported[1] and exported[2].
        p.setFromTo(2, 3);
    });
    ASSERT_EQ(pdf.printed.size(), 2u);
    EXPECT_EQ(pdf.printed[0].lines(), pdf.exported[1].lines());
    EXPECT_EQ(pdf.printed[1].lines(), pdf.exported[2].lines());
}

TEST(ReportPreview, DefaultPrinterUsesTheTemplatesPaperFromItsCorner)
{
    const PreparedReport report = Prepare(DaySales(1));
    ReportPreview preview(report);
    QPrinter& printer = preview.printer();
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    // A full page with zero margins puts the drawing origin at the paper's corner.
    EXPECT_TRUE(printer.fullPage());
    EXPECT_EQ(printer.pageLayout().margins(), QMarginsF(0, 0, 0, 0));
}
