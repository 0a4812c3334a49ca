#pragma once
// DevLibTest with the helpers the motion family tests share: unit factors,
// servos, journal filters and a pump-hook counter.
#include "DevLibFixture.h"
#include "SimBoardFamiliesTest.h"

#include <initializer_list>
#include <vector>

namespace devtest {

class FamilyTest : public DevLibTest {
protected:
    void setUnitDist(int axis, double factor) { ASSERT_EQ(lib.CfgSetUnitDist(axis, factor), 0); }
    void setUnitSpeed(int axis, double factor) { ASSERT_EQ(lib.CfgSetUnitSpeed(axis, factor), 0); }
    bool startList(int list, int mask) { return lib.LmxStart(list, 0, mask) == 0; }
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
