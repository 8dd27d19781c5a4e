// kavlo-report over a chain of shops: the central database filled by the
// counters' own syncs, read as the owner's role; the PDF read back with
// poppler, the CSV with Python's csv module, the sums against each
// counter's loader.db.

#include "sync/ChainFixture.h"

#include "common/PdfText.h"
#include "common/ToolRun.h"
#include "sync/CounterSync.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

using namespace kavlo;
using kavlo::test::Chain;
using kavlo::test::ChainCounter;
using kavlo::test::ToolRun;

namespace {

ToolRun RunReport(const QStringList& args)
{
    return kavlo::test::RunTool(QStringLiteral(KAVLO_REPORT), args);
}

QJsonArray CsvRecords(const QString& path)
{
    QProcess py;
    py.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                         QStringLiteral("import csv, json, sys\n"
                                                        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                                        "    print(json.dumps(list(csv.reader(f, strict=True))))\n"),
                                         path});
    py.waitForFinished(60000);
    return QJsonDocument::fromJson(py.readAllStandardOutput()).array();
}

class KavloReportChain : public ::testing::Test {
protected:
    KavloReportChain()
        : shop1(chain.addCounter(QStringLiteral("Shop 1"), QStringLiteral("shop_1")))
        , shop2(chain.addCounter(QStringLiteral("Shop 2"), QStringLiteral("shop_2")))
    {
        shop1.db->addHolder(QStringLiteral("04A1"), QStringLiteral("Ana Reyes"), QStringLiteral("Rizal St"),
                            QStringLiteral("0917"));
        shop1.db->addSale(QStringLiteral("04A1"), 1234.5, QStringLiteral("2026-12-03 09:15:00"));
        shop1.db->addSale(QStringLiteral("FF01"), -20, QStringLiteral("2026-12-02 18:00:00"));
        shop1.db->addSale(QStringLiteral("04A1"), 99, QStringLiteral("2026-12-13 08:00:00")); // after the range
        shop2.db->addHolder(QStringLiteral("04B2"), QStringLiteral("Ben Cruz"), QStringLiteral("Mabini St"),
                            QStringLiteral("0918"));
        shop2.db->addSale(QStringLiteral("04B2"), 50, QStringLiteral("2026-12-12 23:59:59"));
        // Ana's card, at a counter that has no holder for it.
        shop2.db->addSale(QStringLiteral("04A1"), 150, QStringLiteral("2026-12-01 00:00:00"));
        for (ChainCounter* c : {&shop1, &shop2})
            sync::CounterSync(c->db->path(), c->login()).round();

        chain.server().exec(QString::fromLatin1(Chain::kDatabase),
                            QStringLiteral("CREATE ROLE owner LOGIN PASSWORD 'pw-owner-1' IN ROLE kavlo_reader"));
        passwordFile = shop1.db->dir() + QStringLiteral("/owner.password");
        QFile file(passwordFile);
        file.open(QIODevice::WriteOnly);
        file.write("pw-owner-1\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        uri = QStringLiteral("postgresql://owner@127.0.0.1:%1/%2").arg(chain.server().port()).arg(Chain::kDatabase);
    }

    QStringList args(const QString& output, const QStringList& more = {}) const
    {
        return QStringList{QStringLiteral("--db"), uri, QStringLiteral("--password-file"), passwordFile,
                           QStringLiteral("--from"), QStringLiteral("2026-12-01"), QStringLiteral("--to"),
                           QStringLiteral("2026-12-12"), QStringLiteral("--output"), output}
               + more;
    }

    // The counter's own sum of the range, from its loader.db.
    static double LocalSum(const ChainCounter& c)
    {
        return c.db
            ->scalar(QStringLiteral("SELECT total(fAmount) FROM sales WHERE dDate BETWEEN '2026-12-01 00:00:00' "
                                    "AND '2026-12-12 23:59:59'"))
            .toDouble();
    }

    Chain chain;
    ChainCounter& shop1;
    ChainCounter& shop2;
    QString passwordFile;
    QString uri;
};

TEST_F(KavloReportChain, CsvHasEveryCounterWithItsSubtotal)
{
    const QString out = shop1.db->dir() + QStringLiteral("/chain.csv");
    const ToolRun run = RunReport(args(out));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray expected = QJsonDocument::fromJson(R"([
        ["Counter", "RFID", "Name", "Amount", "Date"],
        ["Shop 1", "04A1", "Ana Reyes, Rizal St 0917", "1234.50", "2026-12-03 09:15:00"],
        ["Shop 1", "FF01", "Walk-in", "-20.00", "2026-12-02 18:00:00"],
        ["Shop 1", "", "Subtotal", "1214.50", ""],
        ["Shop 2", "04B2", "Ben Cruz, Mabini St 0918", "50.00", "2026-12-12 23:59:59"],
        ["Shop 2", "04A1", "Walk-in", "150.00", "2026-12-01 00:00:00"],
        ["Shop 2", "", "Subtotal", "200.00", ""]
    ])").array();
    const QJsonArray records = CsvRecords(out);
    EXPECT_EQ(records, expected) << QJsonDocument(records).toJson().toStdString();
    EXPECT_EQ(records[3].toArray()[3].toString().toDouble(), LocalSum(shop1));
    EXPECT_EQ(records[6].toArray()[3].toString().toDouble(), LocalSum(shop2));
}

TEST_F(KavloReportChain, PdfHasTheCounterColumnTheSubtotalsAndTheTotal)
{
    const QString out = shop1.db->dir() + QStringLiteral("/chain.pdf");
    const ToolRun run = RunReport(args(out));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::vector<test::PdfPage> pages = test::ReadPdf(out);
    ASSERT_EQ(pages.size(), 1u);
    const QStringList lines = pages[0].lines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.mid(1), (QStringList{"Brimtide", "Counter RFID Name Amount Date",
                                         "Shop 1 04A1 Ana Reyes, Rizal St 0917 1,234.50 2026-12-03 09:15:00",
                                         "Shop 1 FF01 Walk-in -20.00 2026-12-02 18:00:00",
                                         "Subtotal Shop 1: 1,214.50",
                                         "Shop 2 04B2 Ben Cruz, Mabini St 0918 50.00 2026-12-12 23:59:59",
                                         "Shop 2 04A1 Walk-in 150.00 2026-12-01 00:00:00",
                                         "Subtotal Shop 2: 200.00", "Total: 1,414.50", "1"}));
    // Subtotals, amounts and the total end in one column: 10 mm + 155 mm.
    const double figures = 165 * test::PointsPerMm;
    for (const char* start : {"Subtotal", "Total:", "Shop 1 04A1"}) {
        const std::vector<test::PdfWord> line = pages[0].lineStartingWith(QString::fromLatin1(start));
        ASSERT_GE(line.size(), 2u) << start;
        const test::PdfWord& figure = line.size() > 4 ? line.at(line.size() - 3) : line.back();
        EXPECT_NEAR(figure.xMax, figures, 0.3) << start;
    }
}

TEST_F(KavloReportChain, OneCounterAlone)
{
    const QString out = shop1.db->dir() + QStringLiteral("/shop2.csv");
    const ToolRun run = RunReport(args(out, {QStringLiteral("--counter"), QStringLiteral("Shop 2")}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray records = CsvRecords(out);
    ASSERT_EQ(records.size(), 4);
    for (int i = 1; i < records.size(); ++i)
        EXPECT_EQ(records[i].toArray()[0].toString(), "Shop 2");
    EXPECT_EQ(records[3].toArray()[3].toString(), "200.00");
}

TEST_F(KavloReportChain, RefusesWhatItCannotUse)
{
    const QString out = shop1.db->dir() + QStringLiteral("/r.csv");
    QFile::copy(passwordFile, passwordFile + QStringLiteral(".open"));
    QFile::setPermissions(passwordFile + QStringLiteral(".open"), QFileDevice::ReadOwner | QFileDevice::ReadOther);
    const QString withPassword =
        QStringLiteral("postgresql://owner:pw-owner-1@127.0.0.1:%1/%2").arg(chain.server().port()).arg(Chain::kDatabase);
    const struct {
        const char* what;
        QStringList args;
        int status;
        const char* message;
    } cases[] = {
        {"a password in the URI",
         {QStringLiteral("--db"), withPassword, QStringLiteral("--from"), QStringLiteral("2026-12-01"),
          QStringLiteral("--to"), QStringLiteral("2026-12-12"), QStringLiteral("--output"), out},
         2, "kavlo-report: --db: the connection string holds a password"},
        {"--counter without a central database",
         {QStringLiteral("--db"), shop1.db->path(), QStringLiteral("--counter"), QStringLiteral("Shop 1"),
          QStringLiteral("--from"), QStringLiteral("2026-12-01"), QStringLiteral("--to"), QStringLiteral("2026-12-12"),
          QStringLiteral("--output"), out},
         2, "kavlo-report: --counter and --password-file go with a central database"},
        {"an unknown counter", args(out, {QStringLiteral("--counter"), QStringLiteral("Nope")}), 1,
         "kavlo-report: no counter named 'Nope' in the central database"},
        {"a password file others may read",
         QStringList{QStringLiteral("--db"), uri, QStringLiteral("--password-file"), passwordFile + QStringLiteral(".open"),
                     QStringLiteral("--from"), QStringLiteral("2026-12-01"), QStringLiteral("--to"),
                     QStringLiteral("2026-12-12"), QStringLiteral("--output"), out},
         1, "the password file may be read by others (mode 0404)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = RunReport(c.args);
        EXPECT_EQ(run.exitCode, c.status) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QLatin1String("pw-owner-1"))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
}

} // namespace
