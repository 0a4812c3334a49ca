#pragma once
// A fresh device library of one build over a fresh simulated board, with the
// journal on, a virtual clock and the debug output captured.
#include "AxioraHost.h"
#include "DevLibLoader.h"
#include "SimBoardTest.h"
#include "TempDirs.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace devtest {

struct Build {
    const char* file;
    int kind;
};

inline void PrintTo(const Build& b, std::ostream* os) { *os << b.file; }

inline std::string PrintBuild(const ::testing::TestParamInfo<Build>& info) {
    std::string n = info.param.file;
    return n.substr(3, n.size() - 6); // libX.so -> X
}

class DevLibTest : public ::testing::TestWithParam<Build> {
protected:
    void SetUp() override {
        kind = GetParam().kind;
        axSimBoardReset(kind);
        axSimBoardUseVirtualClock(kind, 0.001);
        axSimBoardSetJournal(kind, 1);
        axHostSetDebugCapture(&DevLibTest::capture, this);
        axHostSetLastError(0);
        ASSERT_TRUE(lib.load(GetParam().file)) << lib.error;
    }

    void TearDown() override {
        // The board keeps a handle slot per open; closing keeps a long test
        // process from running out of them.
        axHostSetPumpHook(nullptr, nullptr);
        if (lib.GnUnloadDevice)
            lib.GnUnloadDevice();
        lib.unload();
        axHostSetDebugCapture(nullptr, nullptr);
        axSimBoardReset(kind);
    }

    static void capture(void* self, const char* text) {
        auto* t = static_cast<DevLibTest*>(self);
        std::lock_guard g(t->debugLock);
        t->debug.push_back(text);
    }

    std::vector<AxSimBoardRequest> journal() const {
        std::vector<AxSimBoardRequest> out(axSimBoardJournalCount(kind));
        for (size_t i = 0; i < out.size(); ++i)
            axSimBoardJournalEntry(kind, static_cast<int>(i), &out[i]);
        return out;
    }

    std::vector<uint32_t> codes() const {
        std::vector<uint32_t> out;
        for (const auto& r : journal())
            out.push_back(r.code);
        return out;
    }

    void load() {
        ASSERT_EQ(lib.GnLoadDevice(0, nullptr), 0);
        axSimBoardJournalClear(kind);
    }

    axtest::TempDirs dirs;
    DevLib lib;
    int kind = 0;
    std::mutex debugLock;
    std::vector<std::string> debug;
};

inline const Build kBuilds[] = {{"libQuenRTEXDll.so", 0}, {"libQuenMLink3.so", 1}, {"libQuenMECH.so", 1}};

} // namespace devtest
