#pragma once
// The argument checks every family shares; each failing check raises 87.
#include "WinError.h"

namespace quen {

inline void CheckAxis(int axis) {
    if (axis < 0 || axis > 31)
        Raise(kErrorInvalidParameter);
}

// Map and list numbers alike: 0..15.
inline void CheckIndex16(int index) {
    if (index < 0 || index > 15)
        Raise(kErrorInvalidParameter);
}

inline void CheckFlag(int flag) {
    if (flag != 0 && flag != 1)
        Raise(kErrorInvalidParameter);
}

inline void CheckRange(int value, int lo, int hi) {
    if (value < lo || value > hi)
        Raise(kErrorInvalidParameter);
}

inline void CheckPointer(const void* p) {
    if (!p)
        Raise(kErrorInvalidParameter);
}

} // namespace quen
