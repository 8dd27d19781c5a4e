/*
 * Checks that CardTypeName names the codes 0 to 3 and gives no name for any code outside that
 * range.
 */
#include "card/CardTypes.h"

#include <gtest/gtest.h>

using kavlo::card::CardTypeName;

namespace {

TEST(CardTypeName, NamesTheFourTypes)
{
    EXPECT_EQ(CardTypeName(0), "Staff/Customer");
    EXPECT_EQ(CardTypeName(1), "Admin");
    EXPECT_EQ(CardTypeName(2), "Setup");
    EXPECT_EQ(CardTypeName(3), "SuperAdmin");
    EXPECT_EQ(CardTypeName(4), std::nullopt);
    EXPECT_EQ(CardTypeName(-1), std::nullopt);
}

} // namespace
