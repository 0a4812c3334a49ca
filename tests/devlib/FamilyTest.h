#pragma once
// DevLibTest with the helpers the motion family tests share: unit factors,
// servos, journal filters and a pump-hook counter.
#include "DevLibFixture.h"
#include "SimBoardFamiliesTest.h"

#include <dlfcn.h>

#include <initializer_list>
#include <vector>

namespace devtest {

class FamilyTest : public DevLibTest {
protected:
    // Closes the channel: the board has a fixed number of handles, and an
    // unloaded library leaves its handle open.
    void TearDown() override {
        axHostSetPumpHook(nullptr, nullptr);
        if (lib.handle)
            lib.GnUnloadDevice();
        DevLibTest::TearDown();
    }

    // Exports of other families, looked up by name so a test does not depend
    // on when those are built; null when the build lacks them.
    template <class F>
    F* other(const char* name) {
        return reinterpret_cast<F*>(::dlsym(lib.handle, name));
    }
    void setUnitDist(int axis, double factor) { ASSERT_EQ(lib.CfgSetUnitDist(axis, factor), 0); }
    void setUnitSpeed(int axis, double factor) { ASSERT_EQ(lib.CfgSetUnitSpeed(axis, factor), 0); }
    bool startList(int list, int mask) {
        auto* f = other<int(int, int, int)>("LmxStart");
        return f && f(list, 0, mask) == 0;
    }
    void servoOn(std::initializer_list<int> axes) {
        for (int a : axes)
            ASSERT_EQ(lib.GnSetServoOn(a, 1), 0) << a;
        axSimBoardJournalClear(kind);
    }
    std::vector<AxSimBoardRequest> withCode(uint32_t code) const {
        std::vector<AxSimBoardRequest> out;
        for (const auto& r : journal())
            if (r.code == code)
                out.push_back(r);
        return out;
    }
    // Counts pump-hook calls into `pumps` from now on.
    void countPumps() {
        pumps = 0;
        axHostSetPumpHook([](void* user, int) { ++*static_cast<int*>(user); }, &pumps);
    }
    void stopCountingPumps() { axHostSetPumpHook(nullptr, nullptr); }

    int pumps = 0;
};

} // namespace devtest
