/*
 * Checks the two date conversions in DateText: DateFieldText writes a date as yyyy-MM-dd whatever
 * the default locale is, and empty when there is none or it is invalid; ReadTypedDate reads
 * ISO-style text with one kind of separator, eight compact digits or the US short form, trimming
 * spaces, and refuses impossible days, mixed separators and stray text.
 */
#include "core/DateText.h"

#include <QLocale>

#include <gtest/gtest.h>

using kavlo::DateFieldText;
using kavlo::ReadTypedDate;

namespace {

TEST(DateText, FieldTextIsIsoWithLiteralHyphensOrEmpty)
{
    const QLocale before;
    // German writes the day first with full stops, so ISO output here shows the field text does
    // not follow the locale; 999 comes out padded to 0999.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // dd.MM.yyyy
    EXPECT_EQ(DateFieldText(QDate(2022, 11, 6)), "2022-11-06");
    EXPECT_EQ(DateFieldText(QDate(999, 1, 2)), "0999-01-02");
    QLocale::setDefault(before);
    EXPECT_EQ(DateFieldText(std::nullopt), "");
    EXPECT_EQ(DateFieldText(QDate()), "");
}

struct Typed {
    const char* text;
    QDate date; // invalid: no date
};

TEST(DateText, ReadsTypedDates)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); // M/d/yy, dddd, MMMM d, yyyy
    const Typed cases[] = {
        {"2022-11-16", QDate(2022, 11, 16)},
        {"  2022-11-16 ", QDate(2022, 11, 16)},
        {"2022-1-5", QDate(2022, 1, 5)},
        {"2022/01/05", QDate(2022, 1, 5)},
        {"2022.12.31", QDate(2022, 12, 31)},
        {"20221116", QDate(2022, 11, 16)},
        {"11/16/2022", QDate(2022, 11, 16)},
        {"2024-02-29", QDate(2024, 2, 29)},
        {"2023-02-29", QDate()}, // no such day
        {"2022-13-01", QDate()},
        {"2022-11/16", QDate()}, // mixed separators
        {"16", QDate()},
        {"hello", QDate()},
        {"", QDate()},
        {"   ", QDate()},
    };
    for (const Typed& c : cases) {
        const auto read = ReadTypedDate(QString::fromLatin1(c.text));
        if (c.date.isValid())
            EXPECT_EQ(read, c.date) << c.text;
        else
            EXPECT_FALSE(read.has_value()) << c.text << " read as " << read->toString().toStdString();
    }
    QLocale::setDefault(QLocale::c());
}

} // namespace
