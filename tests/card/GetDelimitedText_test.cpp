/*
 * Runs GetDelimitedText over a table of sources and field indexes, with ':' as delimiter, checking
 * the trimmed field each one must return. The cases cover indexes past the end and negative ones,
 * empty fields, control characters and blanks trimmed at both ends, the cut to 255 characters of
 * what follows field 0, and a last field that keeps everything after it when no further delimiter
 * follows.
 */
#include "card/GetDelimitedText.h"

#include <gtest/gtest.h>

using kavlo::card::GetDelimitedText;

namespace {

struct FieldCase {
    QString source;
    int index;
    QString expected;
};

class GetDelimitedTextTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(GetDelimitedTextTest, TakesTheTrimmedField)
{
    // One parameterised test covers every row, so the failure message names the source and index
    // of the row that failed.
    const FieldCase& c = GetParam();
    EXPECT_EQ(GetDelimitedText(c.source, c.index, u':'), c.expected)
        << "source '" << c.source.toStdString() << "' index " << c.index;
}

// Three hundred characters, more than the 255 kept after field 0.
const QString k300 = QString(300, u'A');

INSTANTIATE_TEST_SUITE_P(
    Fields, GetDelimitedTextTest,
    ::testing::Values(
        FieldCase{"a:bc:d", 0, "a"}, FieldCase{"a:bc:d", 1, "bc"}, FieldCase{"a:bc:d", 2, "d"},
        FieldCase{"a:bc:d", 3, ""}, FieldCase{"a:bc:d", -1, ""}, FieldCase{"a:bc:d", 1000000, ""},
        FieldCase{"abc", 0, "abc"}, FieldCase{"abc", 1, ""}, FieldCase{" x :y", 0, "x"},
        FieldCase{"a::b", 1, ""}, FieldCase{"", 0, ""}, FieldCase{":", 0, ""}, FieldCase{":", 1, ""},
        // Control characters and blanks at both ends go, inner blanks stay.
        FieldCase{QString("X:04A1:0:100\r\n"), 3, "100"},
        FieldCase{QString("X:\t 04 A1\x01:0"), 1, "04 A1"},
        FieldCase{QString("X:04A1:0:") + QChar(0) + "5" + QChar(0), 3, "5"},
        // The remainder after field 0 is cut to 255 characters.
        FieldCase{"X:" + k300 + ":1:150", 1, ""}, FieldCase{"X:" + k300 + ":1:150", 2, ""},
        FieldCase{"X:" + QString(254, u'B') + ":1:150", 1, QString(254, u'B')},
        FieldCase{"X:" + QString(254, u'B') + ":1:150", 2, ""},
        FieldCase{QString(300, u'C') + ":1:2", 1, "1"},
        // A record and "NOCARD" run together: field 3 is the whole rest.
        FieldCase{"ID:04A1:0:150.00\r\nNOCARD", 3, "150.00\r\nNOCARD"},
        FieldCase{"ID:04A1:0:150.00:NL:x", 3, "150.00"}));

} // namespace
