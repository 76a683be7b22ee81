/*
 * Runs sqlIntegerValue over spellings of numbers: those worth a whole number from 0 to 999999999
 * must yield it, the others std::nullopt.
 */
#include "frontends/sql/numbers.h"

#include <gtest/gtest.h>

namespace {

struct NumberCase {
    const char* text;
    std::optional<int> value;
};

TEST(SqlNumbers, IntegralValuesAreDecodedExactly)
{
    // The value decides, not the spelling: 120e-1 shifts 120 down one place to 12, and zero stays
    // zero even under the exponent 999999999999.
    const NumberCase cases[] = {
        {"0", 0},     {"42", 42},     {"007", 7},     {"999999999", 999999999},
        {"5.", 5},    {"12.000", 12}, {"0.1e1", 1},   {"1.5e1", 15},
        {".5E+1", 5}, {"1e3", 1000},  {"120e-1", 12}, {"0e999999999999", 0},
        {"-0", 0},    {"+3", 3},      {"-0.0e5", 0},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(sqlIntegerValue(c.text), c.value) << c.text;
}

TEST(SqlNumbers, OtherValuesAreRefused)
{
    // 1e9 is just one past the largest accepted value.
    const char* refused[] = {
        "2.5",
        ".5",
        "1e-1",
        "12.50e-1", // not integers
        "1000000000",
        "1e9",
        "9999999999999999999999",
        "1e999999999999", // too large
        "-1",
        "-2e0", // negative
        ".",
        "",
        "e5",
        "1e",
        "1x", // not numbers
    };
    for (const char* text : refused)
        EXPECT_EQ(sqlIntegerValue(text), std::nullopt) << text;
}

} // namespace
