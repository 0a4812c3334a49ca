/*
 * Returns the board's last error for an axis through command 0xA08, starting from zero.
 */
#include "QuenRTEXLastError.h"

#include "QuenRTEXWdmMgr.h"

namespace quen {

int32_t CQuenRTEXLastError::ReadLastError(int32_t axis) {
    int32_t error = 0;
    channel_.Send(0xA08, axis, &error);
    return error;
}

} // namespace quen
