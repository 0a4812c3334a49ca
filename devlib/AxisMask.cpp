/*
 * Converts between axis or flag lists and 32-bit axis masks; every function returns 1 and reports
 * a bad entry by raising.
 */
#include "AxisMask.h"

#include "WinError.h"

namespace quen {

// ORs into *mask without clearing it, so the caller starts from the value it wants kept.
int AxisListToMask(int numAxes, const int32_t* axisList, uint32_t* mask) {
    for (int i = 0; i < numAxes; ++i) {
        if (axisList[i] > 31)
            Raise(kErrorInvalidParameter);
        *mask |= 1u << (axisList[i] & 31);
    }
    return 1;
}

int FlagListToMask(int numAxes, const int32_t* flags, uint32_t* mask) {
    for (int i = 0; i < numAxes && i < 32; ++i)
        if (flags[i] == 1)
            *mask |= 1u << i;
    return 1;
}

// Example: mask 0x5 gives list {0, 2} and count 2.
int MaskToAxisList(uint32_t mask, int32_t* count, int32_t* axisList) {
    int32_t n = 0;
    for (int bit = 0; bit < 32; ++bit)
        if (mask >> bit & 1)
            axisList[n++] = bit;
    *count = n;
    return 1;
}

int MaskToFlagList(uint32_t mask, int32_t count, int32_t* flags) {
    for (int32_t i = 0; i < count && i < 32; ++i)
        flags[i] = (mask >> i & 1) ? 1 : 0;
    return 1;
}

} // namespace quen
