#pragma once
// The runner's number conversions, defined for every double: NaN and values
// outside int32 give INT32_MIN instead of undefined behaviour.
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace kadrun {

// Truncation toward zero.
inline int TruncToInt(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return INT32_MIN;
    return static_cast<int>(v);
}

// Plus 0.5, then truncation toward zero.
inline int RoundToInt(double v) { return TruncToInt(v + 0.5); }

// A double as a float, held inside the float range.
inline float ToFloat(double v) {
    if (std::isnan(v))
        return static_cast<float>(v);
    if (v > FLT_MAX)
        return FLT_MAX;
    if (v < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(v);
}

} // namespace kadrun
