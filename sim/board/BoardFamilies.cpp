// The board's dispatch to the family handlers and the test side of their state.
#include "BoardFamilies.h"

#include "SimBoard.h"

namespace simboard {

namespace {
using RunFn = uint32_t (*)(FamilyContext&, uint32_t, const int32_t*, int32_t**);
using RunTypedFn = uint32_t (*)(FamilyContext&, uint32_t, const int32_t*, int32_t*);

// Each family by the high byte of its codes; most take only generic requests.
struct FamilyHandlers {
    // Compared with code >> 8: 0x705 >> 8 is 7, so that code goes to RunHome.
    uint32_t family;
    RunFn run;
    RunTypedFn typed;
};
// A null typed handler makes every typed request of that family answer invalid function.
constexpr FamilyHandlers kFamilies[] = {
    {0x3, RunConfig, RunConfigTyped},
    {0x4, RunSingleAxis, RunSingleAxisTyped},
    {0x5, RunGroupMove, nullptr},
    {0x6, RunMap, nullptr},
    {0x7, RunHome, RunHomeTyped},
    {0x8, RunOverride, nullptr},
    {0x9, RunLists, nullptr},
    {0xA, RunAxisStatus, nullptr},
    {0xE, RunFirmware, RunFirmwareTyped},
};

const FamilyHandlers* familyOf(uint32_t code) {
    for (const FamilyHandlers& f : kFamilies)
        if (f.family == code >> 8)
            return &f;
    return nullptr;
}
} // namespace

// A code of no known family returns 0 here, while the typed path below answers
// kErrorInvalidFunction for the same case.
uint32_t SimBoard::runFamilies(uint32_t code, const int32_t* v, int32_t** p) {
    const FamilyHandlers* f = familyOf(code);
    if (!f)
        return 0;
    // The context holds references to the board's engine and family state, so handlers change the
    // board itself.
    FamilyContext c{engine_, families_};
    return f->run(c, code, v, p);
}

uint32_t SimBoard::runFamiliesTyped(uint32_t code, const int32_t* req, int32_t* reply) {
    const FamilyHandlers* f = familyOf(code);
    if (!f || !f->typed)
        return kErrorInvalidFunction;
    FamilyContext c{engine_, families_};
    return f->typed(c, code, req, reply);
}

int32_t SimBoard::familyData(uint32_t code, const int32_t* v, int32_t** p, int32_t* data, int32_t max) {
    FamilyContext c{engine_, families_};
    return FamilyRequestData(c, code, v, p, data, max);
}

// Runs f under the board's lock, the same lock request handlers hold, so test code never sees
// state halfway through a request.
void SimBoard::withFamilies(const std::function<void(BoardFamilyState&, axiora::sim::MotionEngine&)>& f) {
    std::lock_guard g(lock);
    f(families_, engine_);
}

} // namespace simboard
