// Exports: the CSV text, and files that appear whole or not at all.

#include "report/ReportRows.h"

#include "common/QtPrinters.h"
#include "report/Exports.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kavlo;
using namespace kavlo::report;
using kavlo::test::Prepare;
using kavlo::test::DaySales;

// DaySales(4) gives C0004 down to C0001 at 23:00 down to 20:00. Names containing a comma, a quote
// or CR LF are quoted, with inner quotes doubled. A null amount leaves an empty field, ñ is
// written as UTF-8, and amounts have two decimals and no grouping, as in 1234.50.
TEST(Exports, CsvQuotesWhatNeedsQuotingAndWritesPlainAmounts)
{
    std::vector<SaleRow> rows = DaySales(4);
    rows[0].sName = QStringLiteral("Reyes, Ana, Rizal St 0917");
    rows[1].sName = QStringLiteral("The \"Boss\" Laundry");
    rows[1].fAmount = -20;
    rows[2].sName = QStringLiteral("Two\r\nLines");
    rows[2].fAmount = std::nullopt;
    rows[3].sName = QStringLiteral("Niño");
    rows[3].fAmount = 1234.5;
    const QByteArray csv = CsvText(rows);
    EXPECT_EQ(csv.toStdString(), "RFID,Name,Amount,Date\r\n"
                                 "C0004,\"Reyes, Ana, Rizal St 0917\",10.00,2026-12-12 23:00:00\r\n"
                                 "C0003,\"The \"\"Boss\"\" Laundry\",-20.00,2026-12-12 22:00:00\r\n"
                                 "C0002,\"Two\r\nLines\",,2026-12-12 21:00:00\r\n"
                                 "C0001,Ni\xc3\xb1o,1234.50,2026-12-12 20:00:00\r\n");
}

TEST(Exports, CsvAmountsIgnoreTheLocale)
{
    // A German default locale would write 1.234,50, so this checks that CsvText does not follow
    // it. The default is restored before the checks.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QByteArray csv = CsvText(kavlo::test::AmountRows({1234.5, -0.001}));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(csv.contains(",1234.50,")) << csv.toStdString();
    // -0.001 rounds to 0.00 and must not be written as -0.00.
    EXPECT_TRUE(csv.contains(",0.00,")) << "no minus zero";
}

TEST(Exports, FailureNamesTheFileAndLeavesNothing)
{
    QTemporaryDir dir;
    // The parent directory "missing" does not exist, so writing here must fail.
    const QString path = dir.filePath("missing/report.pdf");
    const PreparedReport report = Prepare(DaySales(2));
    try {
        ExportPdf(report, path);
        FAIL() << "no error";
    } catch (const ExportError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("cannot write " + path + ": ")) << e.what();
    }
    EXPECT_THROW(ExportCsv(report.rows(), dir.filePath("missing/report.csv")), ExportError);
    // After both failures the temporary directory is empty, so neither export leaves a partial
    // file or a stray temporary file behind.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(Exports, PdfReplacesAnOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    ExportPdf(Prepare(DaySales(2)), path);
    QFile done(path);
    ASSERT_TRUE(done.open(QIODevice::ReadOnly));
    // The old text is gone and the file is a PDF. The directory listing shows only report.pdf,
    // with no side file left from the replacement.
    EXPECT_TRUE(done.readAll().startsWith("%PDF-"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"report.pdf"});
}
