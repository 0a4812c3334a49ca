#pragma once
// Axis lists and flag lists of the multi-axis calls as 32-bit masks.
#include <cstdint>

namespace quen {

// ORs bit (entry & 31) for each of the first numAxes entries into *mask;
// an entry above 31 raises 87 there (bits of earlier entries stay set).
int AxisListToMask(int numAxes, const int32_t* axisList, uint32_t* mask);
// Sets bit i for each list position i whose entry is exactly 1.
int FlagListToMask(int numAxes, const int32_t* flags, uint32_t* mask);
// The set bits in ascending order and their count (list holds 32).
int MaskToAxisList(uint32_t mask, int32_t* count, int32_t* axisList);
// 1 or 0 for bits 0 to count-1.
int MaskToFlagList(uint32_t mask, int32_t count, int32_t* flags);

} // namespace quen
