/*
 * Tests that CustomerFilter::parse reads only the form sRFID = '<literal>' and gives back the
 * literal with each doubled quote made single. The column name may be in any case, and blanks may
 * stand around the whole text. Blank text gives no filter, and any other form throws StoreError.
 * It also checks that text built by forRfid parses back to the same RFID. The table of parse cases
 * runs through one test body, and PrintTo names each case by its filter text.
 */
#include "store/CustomerFilter.h"
#include "store/SqliteError.h"

#include <gtest/gtest.h>

using kavlo::store::CustomerFilter;
using kavlo::store::StoreError;

namespace {

struct ParseCase {
    const char* text;
    const char* literal;
};

// Makes gtest print a failing case as its filter text rather than as the struct's raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.text;
}

} // namespace

class CustomerFilterParse : public testing::TestWithParam<ParseCase> {};

TEST_P(CustomerFilterParse, ReadsTheLiteral)
{
    const auto filter = CustomerFilter::parse(QString::fromUtf8(GetParam().text));
    ASSERT_TRUE(filter.has_value());
    EXPECT_EQ(filter->literal, QString::fromUtf8(GetParam().literal));
}

INSTANTIATE_TEST_SUITE_P(
    CustomerFilter, CustomerFilterParse,
    testing::Values(ParseCase{"sRFID = '04A1'", "04A1"},
                    ParseCase{"sRFID = '04A1 '", "04A1 "},        // blanks inside are kept
                    ParseCase{"sRFID = ' 04A1'", " 04A1"},
                    ParseCase{"sRFID = '04''A1'", "04'A1"},       // doubled quote
                    ParseCase{"sRFID = ''''", "'"},
                    ParseCase{"sRFID = ''", ""},
                    ParseCase{"sRFID = 'x'' OR ''1''=''1'", "x' OR '1'='1"},
                    ParseCase{"sRFID = 'caf\u00e9 \u20b1'", "caf\u00e9 \u20b1"},
                    ParseCase{"srfid = '04A1'", "04A1"},          // names are case-insensitive
                    ParseCase{"  sRFID='04A1'  ", "04A1"}));

TEST(CustomerFilter, ForRfidReadsBackAsTheSameRfid)
{
    // The list includes "a''b", which is already doubled; forRfid must double it again so that
    // parse returns a''b unchanged.
    for (const char* rfid : {"04A1", "04'A1", "'", "", " x ", "a''b"}) {
        const auto filter = CustomerFilter::parse(CustomerFilter::forRfid(QString::fromUtf8(rfid)));
        ASSERT_TRUE(filter.has_value()) << rfid;
        EXPECT_EQ(filter->literal, QString::fromUtf8(rfid));
    }
}

TEST(CustomerFilter, BlankTextIsNoFilter)
{
    for (const char* text : {"", " ", "\t \n"})
        EXPECT_FALSE(CustomerFilter::parse(text).has_value()) << '"' << text << '"';
}

TEST(CustomerFilter, OtherFormsAreRefused)
{
    // "sRFID = '''" and "sRFID = 'a'b'" leave an odd quote outside any doubled pair, so no single
    // closed literal can be read from them.
    for (const char* text : {"sRFID == '04A1'", "sRFID = 04A1", "sRFID = '04A1", "sRFID = \"04A1\"",
                             "sRFID = '04A1' AND 1 = 1", "sRFID = 'a'b'", "sRFID = '''",
                             "sRFID LIKE '04%'", "nosuch = 'x'", "= '04A1'", "sRFID", "'04A1'",
                             "sRFID <> '04A1'", "sName = 'Ana'", "id = '7'"}) {
        EXPECT_THROW(CustomerFilter::parse(text), StoreError) << text;
    }
}
