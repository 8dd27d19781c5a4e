// kavlo-report run as a script would run it, on real loader.db files; the
// PDF read back with poppler, the CSV with Python's csv module.

#include "common/PdfText.h"
#include "common/AsAccount.h"
#include "common/QtPrinters.h"
#include "common/TestDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include "common/ToolRun.h"

using kavlo::test::PdfPage;
using kavlo::test::PdfWord;
using kavlo::test::PointsPerMm;
using kavlo::test::ReadPdf;
using kavlo::test::TestDb;

namespace {

using kavlo::test::ToolRun;

ToolRun RunTool(const QStringList& args)
{
    return kavlo::test::RunTool(QStringLiteral(KAVLO_REPORT), args);
}

// A shop's file with a holder, walk-ins and a sale outside the range.
void FillShop(const TestDb& db)
{
    db.addHolder("04A1", "Ana Reyes", "Rizal St", "0917");
    db.addSale("04A1", 1234.5, "2026-12-03 09:15:00");
    db.addSale("FF01", -20, "2026-12-02 18:00:00");
    db.addSale("04A1", 0.5, "2026-12-01 00:00:00");
    db.addSale("04A1", 99, "2026-12-13 08:00:00");
}

QStringList Texts(const std::vector<PdfWord>& words)
{
    QStringList t;
    for (const PdfWord& w : words)
        t << w.text;
    return t;
}

QStringList DirEntries(const QString& dir)
{
    return QDir(dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries, QDir::Name);
}

constexpr double Tolerance = 0.3; // points

} // namespace

TEST(KavloReport, PdfHasTheReportsTextsWhereTheTemplatePutsThem)
{
    TestDb db;
    FillShop(db);
    const QString out = db.dir() + "/report.pdf";
    const ToolRun r = RunTool({"--db", db.path(), "--from", "2026-12-01", "--to", "2026-12-12", "--output", out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();

    const std::vector<PdfPage> pages = ReadPdf(out);
    ASSERT_EQ(pages.size(), 1u);
    const PdfPage& page = pages[0];
    EXPECT_NEAR(page.width, 612, 0.01); // US Letter
    EXPECT_NEAR(page.height, 792, 0.01);

    const QStringList lines = page.lines();
    ASSERT_GE(lines.size(), 8);
    EXPECT_TRUE(lines[0].startsWith("Dated: 2026-12-01~2026-12-12 Printed Date: ")) << lines[0].toStdString();
    EXPECT_EQ(lines.mid(1), (QStringList{"Brimtide", "RFID Name Amount Date",
                                         "04A1 Ana Reyes, Rizal St 0917 1,234.50 2026-12-03 09:15:00",
                                         "FF01 Walk-in -20.00 2026-12-02 18:00:00",
                                         "04A1 Ana Reyes, Rizal St 0917 0.50 2026-12-01 00:00:00",
                                         "Total: 1,215.00", "1"}));

    // The right edge of the amount column: 10 mm margin + 155 mm.
    const double figures = 165 * PointsPerMm;
    EXPECT_NEAR(page.lineStartingWith("RFID").at(2).xMax, figures, Tolerance) << "heading";
    for (const char* start : {"04A1 Ana Reyes, Rizal St 0917 1,234.50", "FF01", "04A1 Ana Reyes, Rizal St 0917 0.50"}) {
        const std::vector<PdfWord> row = page.lineStartingWith(start);
        ASSERT_GE(row.size(), 5u) << start;
        const PdfWord amount = row.at(row.size() - 3); // before the date and the time
        EXPECT_TRUE(amount.text.endsWith(".50") || amount.text.endsWith(".00")) << Texts(row).join(' ').toStdString();
        EXPECT_NEAR(amount.xMax, figures, Tolerance) << start;
        // RFIDs start 1 mm into the band, the dates end at 10 + 193 mm.
        EXPECT_NEAR(row.front().xMin, 11 * PointsPerMm, Tolerance) << start;
        EXPECT_NEAR(row.back().xMax, (10 + 193) * PointsPerMm, Tolerance) << start;
    }
    EXPECT_NEAR(page.lineStartingWith("Total:").back().xMax, figures, Tolerance) << "total";
    // The business name and the page number are centred on the paper.
    const PdfWord title = page.lineStartingWith("Brimtide").at(0);
    EXPECT_NEAR((title.xMin + title.xMax) / 2, 306, Tolerance);
    const PdfWord number = page.lineStartingWith("1").at(0);
    EXPECT_NEAR((number.xMin + number.xMax) / 2, 306, Tolerance);
}

TEST(KavloReport, EmptyRangeGivesOnePageWithTitleHeadingsAndPageNumber)
{
    TestDb db;
    FillShop(db);
    const QString out = db.dir() + "/empty.pdf";
    const ToolRun r = RunTool({"--db", db.path(), "--from", "2027-01-01", "--to", "2027-01-31", "--output", out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const std::vector<PdfPage> pages = ReadPdf(out);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].lines().mid(1), (QStringList{"Brimtide", "RFID Name Amount Date", "1"}));
}

TEST(KavloReport, CsvReadsBackWithPythonsCsvModule)
{
    TestDb db;
    db.addHolder("A1", "Reyes, Ana", "12 \"Sunny\" Court", "0917");
    db.addHolder("A2", "Line\nBreak", "Unit 5\r\nTower 2", "0918");
    db.addHolder("A3", QString::fromUtf8("Niño Ñuñez"), "Pasig", "0919");
    db.addSale("A1", 1234.5, "2026-12-03 10:00:00");
    db.addSale("A2", -20, "2026-12-02 10:00:00");
    db.addSale("A3", {}, "2026-12-01 10:00:00");
    db.addSale("ZZ", 0.5, "2026-12-01 09:00:00");
    const QString out = db.dir() + "/sales.csv";
    const ToolRun r = RunTool({"--db", db.path(), "--from", "2026-12-01", "--to", "2026-12-12", "--output", out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    QProcess py;
    py.start("python3", {"-c",
                         "import csv, json, sys\n"
                         "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                         "    print(json.dumps(list(csv.reader(f, strict=True))))\n",
                         out});
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QJsonArray records = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
    const QJsonArray expected = QJsonDocument::fromJson(R"([
        ["RFID", "Name", "Amount", "Date"],
        ["A1", "Reyes, Ana, 12 \"Sunny\" Court 0917", "1234.50", "2026-12-03 10:00:00"],
        ["A2", "Line\nBreak, Unit 5\r\nTower 2 0918", "-20.00", "2026-12-02 10:00:00"],
        ["A3", "Niño Ñuñez, Pasig 0919", "", "2026-12-01 10:00:00"],
        ["ZZ", "Walk-in", "0.50", "2026-12-01 09:00:00"]
    ])").array();
    EXPECT_EQ(records, expected) << QJsonDocument(records).toJson().toStdString();
}

// The report's layout, painter and exports are plain Qt Gui: a script's
// report loads neither widgets nor the printing support.
TEST(KavloReport, LoadsNoWidgetsAndNoPrintSupport)
{
    QProcess readelf;
    readelf.start("readelf", {"--dynamic", KAVLO_REPORT});
    ASSERT_TRUE(readelf.waitForFinished(60000));
    ASSERT_EQ(readelf.exitCode(), 0) << readelf.readAllStandardError().toStdString();
    const QString needed = QString::fromUtf8(readelf.readAllStandardOutput());
    ASSERT_TRUE(needed.contains("libQt6Gui")) << needed.toStdString();
    EXPECT_FALSE(needed.contains("libQt6Widgets")) << needed.toStdString();
    EXPECT_FALSE(needed.contains("libQt6PrintSupport")) << needed.toStdString();
}

TEST(KavloReport, HelpPrintsTheUsage)
{
    const ToolRun r = RunTool({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith("Usage: kavlo-report --db PATH --from YYYY-MM-DD --to YYYY-MM-DD "
                                 "--output FILE.pdf|FILE.csv\n"))
        << r.out.toStdString();
}

TEST(KavloReport, NeverChangesOrCreatesTheDatabase)
{
    TestDb db;
    FillShop(db);
    QFile file(db.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const QDateTime modified = QFileInfo(db.path()).lastModified();
    const QStringList entries = DirEntries(db.dir());

    ASSERT_EQ(RunTool({"--db", db.path(), "--from", "2026-12-01", "--to", "2026-12-12", "--output",
                       db.dir() + "/r.pdf"}).exitCode, 0);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(QFileInfo(db.path()).lastModified(), modified);
    EXPECT_EQ(DirEntries(db.dir()), entries + QStringList{"r.pdf"}) << "no journal, nothing else";
}

namespace {

enum class Db { Shop, Missing, NotDatabase, NoTables };

struct BadCase {
    const char* name;
    Db db;
    QStringList args; // "DB" and "OUT" are filled in
    int status;
    const char* message; // the whole line, with DB and OUT filled in
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadInput : public ::testing::TestWithParam<BadCase> {};

} // namespace

TEST_P(BadInput, OneLineOnStandardErrorAndNoOutputFile)
{
    const BadCase& c = GetParam();
    TestDb db(c.db == Db::Shop       ? TestDb::Kind::Schema
              : c.db == Db::NoTables ? TestDb::Kind::Foreign
                                     : TestDb::Kind::None);
    if (c.db == Db::Shop)
        FillShop(db);
    if (c.db == Db::NotDatabase) {
        QFile f(db.path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RFID,Name\n04A1,Ana Reyes\n" + QByteArray(600, 'x'));
    }
    const QStringList before = DirEntries(db.dir());
    const QString out = QString(c.args.join(' ')).contains("OUT/") ? db.dir() + "/missing" : db.dir() + "/report.pdf";

    QStringList args;
    for (QString a : c.args)
        args << a.replace("DB", db.path()).replace("OUT", out);
    const ToolRun r = RunTool(args);
    EXPECT_EQ(r.exitCode, c.status);
    const QString message = QString::fromUtf8(c.message).replace("DB", db.path()).replace("OUT", out);
    if (c.status == 2) // bad usage: the line, then the usage
        EXPECT_TRUE(r.err.startsWith("kavlo-report: " + message + "\nUsage: kavlo-report --db PATH"))
            << r.err.toStdString();
    else
        EXPECT_EQ(r.err, "kavlo-report: " + message + "\n");
    EXPECT_EQ(DirEntries(db.dir()), before) << "no output, no leftover, no database created";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    ::testing::Values(
        BadCase{"NoArguments", Db::Shop, {}, 2, "missing --db"},
        BadCase{"NoOutput", Db::Shop, {"--db", "DB", "--from", "2026-12-01", "--to", "2026-12-12"}, 2,
                "missing --output"},
        BadCase{"UnknownOption", Db::Shop, {"--db", "DB", "--from", "2026-12-01", "--to", "2026-12-12", "--output",
                                            "OUT", "--landscape"}, 2, "unknown option '--landscape'"},
        BadCase{"StrayArgument", Db::Shop, {"--db", "DB", "--from", "2026-12-01", "--to", "2026-12-12", "--output",
                                            "OUT", "extra"}, 2, "unexpected argument 'extra'"},
        BadCase{"NoSuchDay", Db::Shop, {"--db", "DB", "--from", "2026-02-30", "--to", "2026-12-12", "--output", "OUT"}, 2,
                "--from must be a day written YYYY-MM-DD, not '2026-02-30'"},
        BadCase{"DayInOtherForm", Db::Shop, {"--db", "DB", "--from", "2026-12-01", "--to", "12/12/2026", "--output", "OUT"},
                2, "--to must be a day written YYYY-MM-DD, not '12/12/2026'"},
        BadCase{"ShortDay", Db::Shop, {"--db", "DB", "--from", "2026-12-1", "--to", "2026-12-12", "--output", "OUT"}, 2,
                "--from must be a day written YYYY-MM-DD, not '2026-12-1'"},
        BadCase{"FromAfterTo", Db::Shop, {"--db", "DB", "--from", "2026-12-12", "--to", "2026-12-01", "--output", "OUT"},
                2, "--from 2026-12-12 is after --to 2026-12-01"},
        BadCase{"OtherOutputKind", Db::Shop, {"--db", "DB", "--from", "2026-12-01", "--to", "2026-12-12", "--output",
                                              "OUT.txt"}, 2, "--output must name a .pdf or .csv file, not 'OUT.txt'"},
        BadCase{"OutputIsTheDatabase", Db::Shop, {"--db", "DB", "--from", "2026-12-01", "--to", "2026-12-12", "--output",
                                                  "DB"}, 2, "--output must not be the database 'DB'"},
        BadCase{"MissingFile", Db::Missing, {"--db", "DB", "--from", "2026-12-01", "--to", "2026-12-12", "--output", "OUT"},
                1, "unable to open database file: the file DB does not exist; name the shop's database with --db, "
                   "or make a new one with: kavlo-setup-db /usr/share/kavlo/schema.sql DB"},
        BadCase{"NotADatabase", Db::NotDatabase, {"--db", "DB", "--from", "2026-12-01", "--to", "2026-12-12", "--output",
                                                  "OUT"}, 1, "file is not a database: DB is not a Kavlo database: it is not an SQLite database "
                                                  "file; name the shop's database with --db"},
        BadCase{"NoSalesTable", Db::NoTables, {"--db", "DB", "--from", "2026-12-01", "--to", "2026-12-12", "--output",
                                               "OUT"}, 1, "DB: no such table: sales"},
        BadCase{"UnwritableOutput", Db::Shop, {"--db", "DB", "--from", "2026-12-01", "--to", "2026-12-12", "--output",
                                               "OUT/report.pdf"}, 1,
                "cannot write OUT/report.pdf: No such file or directory"},
        BadCase{"UnwritableCsv", Db::Shop, {"--db", "DB", "--from", "2026-12-01", "--to", "2026-12-12", "--output",
                                            "OUT/report.csv"}, 1,
                "cannot write OUT/report.csv: No such file or directory"}));

namespace {

struct ClosedCase {
    const char* name;
    bool folderClosed; // else the file itself
    const char* cause; // DB is the file, DIR its folder
};

void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }

class ClosedToTheAccount : public ::testing::TestWithParam<ClosedCase> {};

} // namespace

// A file the account may not read is named as such, with what to do; it is
// no missing file.
TEST_P(ClosedToTheAccount, NamesTheRealCause)
{
    if (!kavlo::test::AsAccount::possible())
        GTEST_SKIP() << "files of other accounts need root";
    TestDb db;
    FillShop(db);
    kavlo::test::SetOwnership(db.dir().toStdString(), "root", GetParam().folderClosed ? "dialout" : "root",
                              GetParam().folderClosed ? 02770 : 0755);
    kavlo::test::SetOwnership(db.path().toStdString(), "root", "dialout", 0660);

    QProcess p;
    p.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", KAVLO_REPORT, "--db", db.path(),
                        "--from", "2026-12-01", "--to", "2026-12-12", "--output", db.dir() + "/r.pdf"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    const QString cause = QString::fromUtf8(GetParam().cause).replace("DB", db.path()).replace("DIR", db.dir());
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()),
              "kavlo-report: unable to open database file: " + cause
                  + "; add the account nobody to the group dialout, then log out and in again: sudo adduser nobody "
                    "dialout\n");
}

INSTANTIATE_TEST_SUITE_P(
    KavloReport, ClosedToTheAccount,
    ::testing::Values(ClosedCase{"Folder", true,
                                 "the account nobody may not open the folder DIR (owner root, group dialout, rwxrws---)"},
                      ClosedCase{"File", false,
                                 "the account nobody may not read DB (owner root, group dialout, rw-rw----)"}),
    [](const auto& info) { return info.param.name; });
