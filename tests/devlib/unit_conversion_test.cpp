/*
 * Tests quen::ToPulses and quen::FromPulses. ToPulses multiplies value by factor, truncates toward
 * zero and keeps the low 32 bits; it throws DeviceFault with code 87 when the product is not
 * finite or falls outside int64. FromPulses divides by the factor, and a factor of 0 gives 0.
 */
#include "UnitConversion.h"
#include "WinError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// For example, 12.5 * 100 = 1250 exactly. 2^31 keeps its low 32 bits and lands on INT32_MIN.
TEST(UnitConversion, TruncatesTowardZeroAndKeepsTheLow32Bits) {
    struct Case {
        double value, factor;
        int32_t pulses;
    };
    const Case cases[] = {
        {2.9, 1.0, 2},
        {-2.9, 1.0, -2},
        {0.4, 1.0, 0},
        {12.5, 100.0, 1250},
        {5.0, 0.0, 0},
        {3.0, -2.0, -6},
        {4294967296.0 + 7.0, 1.0, 7},          // low 32 bits of 2^32 + 7
        {2147483648.0, 1.0, -2147483647 - 1},  // 2^31 wraps
    };
    for (const auto& c : cases)
        EXPECT_EQ(quen::ToPulses(c.value, c.factor), c.pulses) << c.value << " * " << c.factor;
}

TEST(UnitConversion, RefusesWhatDoesNotFitInt64) {
    const double inf = std::numeric_limits<double>::infinity();
    // 1e19 lies beyond the int64 range of about ±9.22e18, and 1e300 * 1e300 overflows to infinity.
    const double bad[][2] = {{std::nan(""), 1.0}, {inf, 1.0}, {1.0, -inf}, {1e19, 1.0}, {-1e19, 1.0}, {1e300, 1e300}};
    for (const auto& b : bad) {
        try {
            quen::ToPulses(b[0], b[1]);
            ADD_FAILURE() << b[0] << " * " << b[1] << " was taken";
        } catch (const quen::DeviceFault& f) {
            EXPECT_EQ(f.code, 87u);
        }
    }
}

TEST(UnitConversion, ReadBackDividesAndAFactorOfZeroGivesZero) {
    EXPECT_DOUBLE_EQ(quen::FromPulses(1250, 100.0), 12.5);
    EXPECT_DOUBLE_EQ(quen::FromPulses(5000, 0.0), 0.0);
    // -6 / -2 = 3: the signs cancel.
    EXPECT_DOUBLE_EQ(quen::FromPulses(-6, -2.0), 3.0);
}

} // namespace
