/*
 * Tests the file of unrecorded sales through its free functions. The file sits in the loader
 * database's folder under the name unrecorded-sales.csv. Appends from two sessions read back equal
 * and in order. Malformed content makes reading throw, a folder that cannot be written gives a
 * message, and a recorded file is renamed beside the original with a stamp.
 */
#include "card/UnrecordedSales.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace kavlo::card {
namespace {

TEST(UnrecordedSales, WhatIsAppendedReadsBackTheSame)
{
    QTemporaryDir dir;
    const QString path = UnrecordedSalesPath(dir.filePath("loader.db"));
    EXPECT_EQ(path, dir.filePath("unrecorded-sales.csv"));
    // The second sale's card number holds a comma, quotes and a line break, and its amount is
    // negative and fractional. It reads back equal only if the writer quotes fields and the reader
    // undoes that quoting.
    const std::vector<UnrecordedSale> first{{"04A1", 150, "2026-12-12 09:15:00"},
                                            {"x,\"y\"\nz", -20.5, "2026-12-12 09:16:01"}};
    const std::vector<UnrecordedSale> second{{"05B2", 0.25, "2026-12-13 00:00:00"}};
    QString error;
    ASSERT_TRUE(AppendUnrecordedSales(path, first, &error)) << qPrintable(error);
    ASSERT_TRUE(AppendUnrecordedSales(path, second, &error)) << qPrintable(error); // a later session adds
    std::vector<UnrecordedSale> all = first;
    all.insert(all.end(), second.begin(), second.end());
    EXPECT_EQ(ReadUnrecordedSales(path), all);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file starts with a header row and uses CRLF line ends, and an amount of 150 is written
    // with two decimals.
    EXPECT_TRUE(file.readAll().startsWith("rfid_no,fAmount,dDate\r\n04A1,150.00,2026-12-12 09:15:00\r\n"));
}

TEST(UnrecordedSales, AFileThatIsNotOfSalesIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("unrecorded-sales.csv");
    const char* const bad[] = {"rfid_no,fAmount,dDate\r\n04A1,abc,2026-12-12 09:15:00\r\n",
                               "rfid_no,fAmount,dDate\r\n04A1,150\r\n", "04A1,150.00,yesterday\r\n"};
    for (const char* text : bad) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        EXPECT_THROW(ReadUnrecordedSales(path), std::runtime_error) << text;
    }
}

TEST(UnrecordedSales, AFolderThatCannotBeWrittenSaysWhy)
{
    QString error;
    EXPECT_FALSE(AppendUnrecordedSales("/nonexistent/folder/unrecorded-sales.csv", {{"04A1", 1, "2026-12-12 09:15:00"}},
                                       &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(UnrecordedSales, TheRecordedFileIsRenamedBesideIt)
{
    EXPECT_EQ(RecordedSalesPath("/shop/unrecorded-sales.csv", "20261212-091500"),
              "/shop/unrecorded-sales.recorded-20261212-091500.csv");
}

} // namespace
} // namespace kavlo::card
