#include "UnitConversion.h"

#include "WinError.h"

#include <cmath>

namespace quen {

int32_t ToPulses(double value, double factor) {
    const double product = value * factor;
    // 2^63 is exact as a double; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(product) || product >= kLimit || product < -kLimit)
        Raise(kErrorInvalidParameter);
    const int64_t pulses = static_cast<int64_t>(product);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(pulses)));
}

double FromPulses(int32_t pulses, double factor) {
    if (factor == 0.0)
        return 0.0;
    return static_cast<double>(pulses) / factor;
}

} // namespace quen
