#include "card/LoadAmount.h"

#include <gtest/gtest.h>

using kavlo::card::LoadAmount;

namespace {

// Keys as typed: a digit, '-' for the sign key, 'C' for CA.
LoadAmount type(const char* keys)
{
    LoadAmount amount;
    for (const char* k = keys; *k; ++k) {
        if (*k == '-')
            amount.toggleSign();
        else if (*k == 'C')
            amount.clear();
        else
            amount.addDigit(*k - '0');
    }
    return amount;
}

TEST(LoadAmount, BuildsTheTypedAmount)
{
    const struct {
        const char* keys;
        const char* text;
        const char* display;
    } cases[] = {
        {"", "", "₱0.00"},
        {"123456", "12345", "₱12,345.00"},     // the sixth digit is not added
        {"123456-", "-12345", "₱-12,345.00"},  // the sign may make it six characters
        {"-", "", "₱0.00"},                    // no sign on an empty amount
        {"-12345", "12345", "₱12,345.00"},     // sign on empty does nothing
        {"1-23456", "-1234", "₱-1,234.00"},    // the sign counts toward the limit
        {"005", "005", "₱5.00"},
        {"7-", "-7", "₱-7.00"},
        {"7--", "7", "₱7.00"},
        {"50-C", "", "₱0.00"},
        {"0-", "-0", "₱0.00"},
    };
    for (const auto& c : cases) {
        const LoadAmount amount = type(c.keys);
        EXPECT_EQ(amount.text(), QString::fromUtf8(c.text)) << c.keys;
        EXPECT_EQ(amount.display(), QString::fromUtf8(c.display)) << c.keys;
    }
}

} // namespace
