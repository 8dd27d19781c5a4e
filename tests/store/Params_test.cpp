/*
 * Tests Params: namesIn lists the :name parameters of an SQL text, each once in the order first
 * seen. It skips those inside quotes, brackets, backticks and comments. setNames keeps the values
 * of names that remain and drops the rest.
 */
#include "store/Params.h"

#include <gtest/gtest.h>

using kavlo::store::Params;

namespace {

struct NamesCase {
    const char* sql;
    QStringList names;
};

// Newlines are escaped, so a case whose SQL holds a line comment prints on one line.
void PrintTo(const NamesCase& c, std::ostream* os)
{
    *os << QString::fromUtf8(c.sql).replace('\n', "\\n").toStdString();
}

} // namespace

class ParamsNamesIn : public testing::TestWithParam<NamesCase> {};

TEST_P(ParamsNamesIn, FindsNamesOutsideQuotesAndComments)
{
    EXPECT_EQ(Params::namesIn(GetParam().sql), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Params, ParamsNamesIn,
    testing::Values(
        NamesCase{"SELECT 1", {}},
        NamesCase{"INSERT INTO sales(rfid_no, fAmount, dDate) VALUES(:rfidno, :amount, "
                  "datetime(\"now\",\"localtime\"));",
                  {"rfidno", "amount"}},
        NamesCase{"WHERE s.dDate BETWEEN :dFrom AND :dTo ORDER BY dDate DESC", {"dFrom", "dTo"}},
        NamesCase{"SELECT :a, :b, :a", {"a", "b"}},
        NamesCase{"SELECT ':no', \":no\", [:no], `:no`, 'it''s :no' || :yes", {"yes"}},
        NamesCase{"SELECT 1 -- :no\n, :yes /* :no */", {"yes"}},
        NamesCase{"SELECT '12:30:00', :t", {"t"}},
        NamesCase{"SELECT :x_1", {"x_1"}}));

TEST(Params, NewTextKeepsValuesOfNamesItStillHas)
{
    Params params;
    params.ParamByName("dFrom").setAsString("2022-11-16 00:00:00");
    params.ParamByName("old").setAsString("x");
    // The new list keeps dFrom with its value, adds dTo with no value (an invalid QVariant) and
    // removes old, so FindParam gives null for it.
    params.setNames({"dFrom", "dTo"});
    ASSERT_NE(params.FindParam("dFrom"), nullptr);
    EXPECT_EQ(params.FindParam("dFrom")->value().toString(), "2022-11-16 00:00:00");
    ASSERT_NE(params.FindParam("dTo"), nullptr);
    EXPECT_FALSE(params.FindParam("dTo")->value().isValid());
    EXPECT_EQ(params.FindParam("old"), nullptr);
}
