// Firmware registers of the simulated board: system state, the two update
// bits, the boot flag, the update mode, system reset and frame reception.
#include "BoardFamilies.h"

#include <cstring>

namespace simboard {
namespace {

constexpr uint32_t kErrorInvalidParameter = 87;
// Frames longer than this are refused: the board has no larger receive buffer.
constexpr int32_t kMaxFrameBytes = 64 * 1024;

bool Flag(int32_t v) { return v == 0 || v == 1; }

} // namespace

uint32_t RunFirmware(FamilyContext& c, uint32_t code, const int32_t* v, int32_t** p) {
    FirmwareState& fw = c.state.fw;
    switch (code) {
    case 0xE02: {
        // The caller's bytes are read now, while the request is under way.
        const int32_t length = v[2];
        if (length < 1 || length > kMaxFrameBytes)
            return kErrorInvalidParameter;
        const auto* bytes = reinterpret_cast<const uint8_t*>(p[1]);
        fw.lastFrame.assign(bytes, bytes + length);
        fw.lastFrameArg = v[0];
        ++fw.frames;
        return 0;
    }
    case 0xE03:
        fw.lastResetArg = v[0];
        ++fw.resets;
        fw.updateMode = 0;
        return 0;
    case 0xE04:
        if (v[0] < 0 || v[0] > 1 || !Flag(v[1]))
            return kErrorInvalidParameter;
        fw.fwuBits[v[0]] = v[1];
        return 0;
    case 0xE05:
        if (v[0] < 0 || v[0] > 1)
            return kErrorInvalidParameter;
        *p[1] = fw.fwuBits[v[0]];
        return 0;
    case 0xE06:
        if (!Flag(v[0]))
            return kErrorInvalidParameter;
        fw.bootFlag = v[0];
        return 0;
    case 0xE07:
        *p[0] = fw.bootFlag;
        return 0;
    case 0xE08:
        if (!Flag(v[0]))
            return kErrorInvalidParameter;
        fw.updateMode = v[0];
        return 0;
    default:
        return kErrorInvalidFunction;
    }
}

uint32_t RunFirmwareTyped(FamilyContext& c, uint32_t code, const int32_t*, int32_t* reply) {
    if (code != 0xE01)
        return kErrorInvalidFunction;
    reply[0] = c.state.fw.systemState;
    return 0;
}

} // namespace simboard
