#pragma once
// Field writers of the work data that the byte view leaves to its callers:
// bit fields inside a little-endian word, and the whole-number form of a
// double as the stored ints keep it.
#include "ByteView.h"

#include <cmath>
#include <cstdint>
#include <limits>

// Writes the low `width` bits of value into bits first .. first+width-1 of
// the little-endian bytes from off (bit k of byte off+1 is bit 8+k); every
// other bit keeps its value. At most 32 bits in all.
inline void SetBitField(ByteView v, size_t off, unsigned first, unsigned width, uint32_t value) {
    if (width == 0 || first + width > 32)
        return;
    const size_t bytes = (first + width + 7) / 8;
    if (!v.fits(off, bytes))
        return;
    uint32_t word = 0;
    for (size_t i = 0; i < bytes; ++i)
        word |= uint32_t(v.u8(off + i)) << (8 * i);
    const uint32_t mask = (width == 32 ? ~0u : ((1u << width) - 1u)) << first;
    word = (word & ~mask) | ((value << first) & mask);
    for (size_t i = 0; i < bytes; ++i)
        v.setU8(off + i, uint8_t(word >> (8 * i)));
}

inline uint32_t BitField(ByteView v, size_t off, unsigned first, unsigned width) {
    if (width == 0 || first + width > 32)
        return 0;
    const size_t bytes = (first + width + 7) / 8;
    uint32_t word = 0;
    for (size_t i = 0; i < bytes; ++i)
        word |= uint32_t(v.u8(off + i)) << (8 * i);
    return (word >> first) & (width == 32 ? ~0u : ((1u << width) - 1u));
}

// Toward zero, saturated at the int32 limits; NaN gives 0.
inline int32_t TruncToInt32(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}
