#pragma once
// Reads an axis's last board error (command 0xA08).
#include <cstdint>

namespace quen {

class CQuenRTEXWdmMgr;

class CQuenRTEXLastError {
public:
    explicit CQuenRTEXLastError(CQuenRTEXWdmMgr& channel) : channel_(channel) {}
    virtual ~CQuenRTEXLastError() = default;

    // The error, 0 for none; channel failures are raised to the export.
    int32_t ReadLastError(int32_t axis);

private:
    CQuenRTEXWdmMgr& channel_;
};

} // namespace quen
