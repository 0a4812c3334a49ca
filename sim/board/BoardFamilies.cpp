// The board's dispatch to the family handlers and the test side of their state.
#include "BoardFamilies.h"

#include "SimBoard.h"

namespace simboard {

uint32_t SimBoard::runFamilies(uint32_t code, const int32_t* v, int32_t** p) {
    FamilyContext c{engine_, families_};
    switch (code >> 8) {
    case 0x3:
        return RunConfig(c, code, v, p);
    case 0x4:
        return RunSingleAxis(c, code, v, p);
    case 0x5:
        return RunGroupMove(c, code, v, p);
    case 0x6:
        return RunMap(c, code, v, p);
    case 0x7:
        return RunHome(c, code, v, p);
    case 0x8:
        return RunOverride(c, code, v, p);
    case 0x9:
        return RunLists(c, code, v, p);
    case 0xA:
        return RunAxisStatus(c, code, v, p);
    case 0xE:
        return RunFirmware(c, code, v, p);
    default:
        return 0;
    }
}

uint32_t SimBoard::runFamiliesTyped(uint32_t code, const int32_t* req, int32_t* reply) {
    FamilyContext c{engine_, families_};
    switch (code >> 8) {
    case 0x3:
        return RunConfigTyped(c, code, req, reply);
    case 0x4:
        return RunSingleAxisTyped(c, code, req, reply);
    case 0x7:
        return RunHomeTyped(c, code, req, reply);
    case 0xE:
        return RunFirmwareTyped(c, code, req, reply);
    default:
        return kErrorInvalidFunction;
    }
}

int32_t SimBoard::familyData(uint32_t code, const int32_t* v, int32_t** p, int32_t* data, int32_t max) {
    FamilyContext c{engine_, families_};
    return FamilyRequestData(c, code, v, p, data, max);
}

void SimBoard::withFamilies(const std::function<void(BoardFamilyState&, axiora::sim::MotionEngine&)>& f) {
    std::lock_guard g(lock);
    f(families_, engine_);
}

} // namespace simboard
