/*
 * Checks the host layer. Key hooks run from the newest installed, each passing on by its own
 * handle. Keys forwarded from another thread reach no hook. Last error and the pump hook are per
 * thread. The message, sleep and debug capture hooks get their calls. The data folder follows
 * AXIORA_DATA_DIR and is made owner-only.
 */
#include "AxioraHost.h"
#include "TempDirs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> g_seen;

// Ends the chain by not passing on; its 7 is what axHostForwardKey returns through the newer hook.
intptr_t olderHook(int, uintptr_t vk, intptr_t) {
    g_seen.push_back("older " + std::to_string(vk));
    return 7;
}

int g_newerHandle = 0;
// Passes on through its own handle, kept in a global since the hook gets no user pointer, so the
// older hook runs after it.
intptr_t newerHook(int code, uintptr_t vk, intptr_t flags) {
    g_seen.push_back("newer " + std::to_string(vk));
    return axHostCallNextKeyHook(g_newerHandle, code, vk, flags);
}

TEST(HostKeyHooks, RunNewestFirstAndPassOnOnlyOnTheirThread) {
    g_seen.clear();
    const int older = axHostInstallKeyHook(&olderHook);
    g_newerHandle = axHostInstallKeyHook(&newerHook);
    ASSERT_GT(older, 0);
    ASSERT_GT(g_newerHandle, older);

    EXPECT_EQ(axHostForwardKey(0x7A, 1 << 29), 7);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"newer 122", "older 122"}));

    intptr_t other = -1;
    // From a new thread no hook runs and the result is 0, so g_seen keeps its two entries.
    std::thread([&] { other = axHostForwardKey(0x7A, 0); }).join();
    EXPECT_EQ(other, 0);
    EXPECT_EQ(g_seen.size(), 2u);

    EXPECT_EQ(axHostRemoveKeyHook(g_newerHandle), 1);
    // A second removal of the same handle finds nothing and returns 0.
    EXPECT_EQ(axHostRemoveKeyHook(g_newerHandle), 0);
    EXPECT_EQ(axHostRemoveKeyHook(older), 1);
    EXPECT_EQ(axHostForwardKey(0x7A, 0), 0);
}

TEST(HostLastError, IsPerThread) {
    axHostSetLastError(87);
    unsigned other = 1;
    std::thread([&] { other = axHostGetLastError(); }).join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(axHostGetLastError(), 87u);
    axHostSetLastError(0);
}

TEST(HostPump, IsPerThreadAndOptional) {
    int calls = 0;
    axHostPumpMessages(1); // none registered: nothing happens
    axHostSetPumpHook([](void* u, int all) { *static_cast<int*>(u) += all ? 10 : 1; }, &calls);
    axHostPumpMessages(1);
    axHostPumpMessages(0);
    std::thread([] { axHostPumpMessages(1); }).join();
    // The call with all set adds 10 and the one without adds 1; the call from the other thread
    // reaches no hook, leaving 11.
    EXPECT_EQ(calls, 11);
    axHostSetPumpHook(nullptr, nullptr);
}

TEST(HostHooks, MessageSleepBeepAndDebugCaptureReachTheirHooks) {
    std::string got;
    axHostSetMessageHook([](void* u, const char* t, const char* c, unsigned f) {
        *static_cast<std::string*>(u) = std::string(c) + "|" + t + "|" + std::to_string(f);
        return 6;
    }, &got);
    EXPECT_EQ(axHostMessageBox("text", "cap", 1), 6);
    EXPECT_EQ(got, "cap|text|1");
    axHostSetMessageHook(nullptr, nullptr);

    unsigned slept = 0;
    axHostSetSleepHook([](void* u, unsigned ms) { *static_cast<unsigned*>(u) += ms; }, &slept);
    axHostSleep(16);
    EXPECT_EQ(slept, 16u);
    axHostSetSleepHook(nullptr, nullptr);

    std::string captured;
    axHostSetDebugCapture([](void* u, const char* t) { *static_cast<std::string*>(u) += t; }, &captured);
    // With capture set, the beep arrives as one text line; the null output adds nothing.
    axHostBeep(5000, 10);
    axHostDebugOutput(nullptr);
    EXPECT_EQ(captured, "beep 5000 Hz 10 ms\n");
    axHostSetDebugCapture(nullptr, nullptr);
}

TEST(HostFolders, DataFolderFollowsTheSettingAndIsOwnerOnly) {
    axtest::TempDirs dirs;
    const auto nested = dirs.root() / "a" / "b";
    ::setenv("AXIORA_DATA_DIR", nested.c_str(), 1);
    EXPECT_EQ(axhost::dataDir(), nested.string());
    struct stat st {};
    ASSERT_EQ(::stat(nested.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    EXPECT_EQ(axhost::configDir(), (dirs.config() / "axiorav3").string());

    char small[4];
    // A four-byte buffer is too small for the path and a null buffer is refused; both give -1.
    EXPECT_EQ(axHostDataDir(small, sizeof small), -1);
    EXPECT_EQ(axHostDataDir(nullptr, 100), -1);
}

} // namespace
