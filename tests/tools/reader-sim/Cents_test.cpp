/*
 * Tests ParseCents, which turns peso text into integer cents or nullopt, and FormatCents, which
 * writes cents with two decimals and a minus sign only when negative.
 */
#include "Cents.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace kavlo::sim {
namespace {

TEST(Cents, Parse)
{
    const struct {
        const char* text;
        std::optional<std::int64_t> cents;
    } cases[] = {
        {"0", 0},
        {"150", 15000},
        {"-50", -5000},
        {"005", 500},
        {"-150.00", -15000},
        {"2.5", 250},
        {"0.05", 5},
        {"+7", 700},
        {"999999999999", 99999999999900},
        {"1000000000000", std::nullopt}, // thirteen digits
        {"", std::nullopt},
        {"-", std::nullopt},
        {".5", std::nullopt},
        {"1.", std::nullopt},
        {"1.234", std::nullopt},
        {"1,5", std::nullopt},
        {" 1", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCents(c.text), c.cents) << c.text;
}

TEST(Cents, Format)
{
    const struct {
        std::int64_t cents;
        const char* text;
    } cases[] = {
        {0, "0.00"}, {5, "0.05"}, {15025, "150.25"}, {-500, "-5.00"}, {-5, "-0.05"},
    };
    // A value under one peso keeps its sign, so -5 gives "-0.05".
    for (const auto& c : cases)
        EXPECT_EQ(FormatCents(c.cents), c.text) << c.cents;
}

} // namespace
} // namespace kavlo::sim
