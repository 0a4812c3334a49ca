#pragma once
// User units to board pulses and back with an axis's factor.
#include <cstdint>

namespace quen {

// value * factor truncated toward zero; the board takes the low 32 bits of
// the 64-bit result. A product that is not finite or outside int64 raises 87.
int32_t ToPulses(double value, double factor);

// A board value in user units; a factor of 0 reads back as 0.0.
double FromPulses(int32_t pulses, double factor);

} // namespace quen
