/*
 * Table-driven tests for the number text helpers. ParseDecimal and ParseInteger return an optional
 * that stays empty when the text does not convert. FormatFixed and FormatGeneral turn a double
 * into text. Each row pairs an input with the expected result, and every failure message carries
 * the row's input so the failing case can be read off directly.
 */
#include "SpinNumber.h"

#include <gtest/gtest.h>


namespace {

// One ParseDecimal row. value is compared only when converts is true, so rows that should fail
// leave it at 0.
struct DecimalCase {
    const char* text;
    bool converts;
    double value;
};

TEST(SpinNumber, ParseDecimalTable) {
    // Accepted forms: surrounding blanks, a sign, digits on only one side of the point, and an
    // exponent with either letter case. An underflow such as 1e-999 converts to 0, but an overflow
    // such as ±1e999 is refused. Also refused: a decimal comma, hex, digit grouping, doubled
    // signs, nan, inf, a bare exponent and non-ASCII digits.
    const DecimalCase cases[] = {
        {"0", true, 0},         {"12.5", true, 12.5},   {"-12.345", true, -12.345}, {"+7", true, 7},
        {" 3.25 ", true, 3.25}, {".5", true, 0.5},      {"5.", true, 5},            {"1e3", true, 1000},
        {"2.5E-2", true, 0.025}, {"1e-999", true, 0},   {"", false, 0},             {"-", false, 0},
        {".", false, 0},        {"abc", false, 0},      {"1,5", false, 0},          {"1e999", false, 0},
        {"-1e999", false, 0},   {"--2", false, 0},      {"nan", false, 0},          {"inf", false, 0},
        {"1.2.3", false, 0},    {"1e", false, 0},       {"0x10", false, 0},         {"1 000", false, 0},
        {"\xef\xbc\x91", false, 0}, // fullwidth digit one
    };
    for (const auto& c : cases) {
        const auto v = ParseDecimal(QString::fromUtf8(c.text));
        EXPECT_EQ(v.has_value(), c.converts) << c.text;
        // The value is read only when both sides expect a result, so a wrong has_value is reported
        // once and an empty optional is never dereferenced.
        if (v && c.converts) {
            EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
        }
    }
}

TEST(SpinNumber, ParseIntegerTable) {
    // Covers the whole 32-bit int range: 2147483647 and -2147483648 convert, and 2147483648 does
    // not. -2147483647 - 1 writes the lowest value without an out-of-range literal. Fractions,
    // exponents and 20-digit text are refused.
    const struct {
        const char* text;
        bool converts;
        int value;
    } cases[] = {
        {"7", true, 7},         {" -12 ", true, -12},         {"+3", true, 3},
        {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0}, {"7.5", false, 0}, {"", false, 0}, {"-", false, 0}, {"1e2", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        const auto v = ParseInteger(c.text);
        EXPECT_EQ(v.has_value(), c.converts) << c.text;
        if (v && c.converts) {
            EXPECT_EQ(*v, c.value) << c.text;
        }
    }
}

TEST(SpinNumber, FormatFixedTable) {
    // Halves round away from zero: 0.125 at 2 decimals gives "0.13", -0.125 gives "-0.13", and
    // ±0.5 at 0 decimals gives "±1". A result that rounds to zero drops its sign, so -0.004 gives
    // "0.00". Carries ripple, so 9.999 gives "10.00". 1e20 is written out in full, with no
    // exponent.
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {254, 0, "254"},         {254, 2, "254.00"},      {254, 3, "254.000"},   {-12.345, 3, "-12.345"},
        {-11.345, 3, "-11.345"}, {99.5, 2, "99.50"},      {0.125, 2, "0.13"},    {-0.125, 2, "-0.13"},
        {9.999, 2, "10.00"},     {0.004, 2, "0.00"},      {-0.004, 2, "0.00"},   {0.006, 2, "0.01"},
        {0.6, 0, "1"},           {0.4, 0, "0"},           {0, 6, "0.000000"},    {1e20, 1, "100000000000000000000.0"},
        {0.5, 0, "1"},           {-0.5, 0, "-1"},         {123456.7, 6, "123456.700000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals).toStdString(), c.text) << c.value << " " << c.decimals;
}

TEST(SpinNumber, FormatGeneralTable) {
    // Trailing zeros are dropped. Large and tiny values use a capital E with an unpadded exponent:
    // 1e20 gives "1E20" and 1.5e-7 gives "1.5E-7".
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {-1, "-1"}, {0, "0"}, {0.1, "0.1"}, {100, "100"}, {1e20, "1E20"}, {1.5e-7, "1.5E-7"}, {-2.25, "-2.25"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatGeneral(c.value).toStdString(), c.text);
}

} // namespace
