// The simulated SDK's board list, its configuration image and the faults a
// test can fix on one axis.
#include "AxioraHost.h"
#include "PmxApi.h"
#include "PmxSimControl.h"
#include "pmxsim.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using pmxtest::PmxApi;

class PmxConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pmxsimReset();
    pmxsimUseVirtualClock(0);
    unsetenv("AXIORA_SIM_PCI_AXES");
    unsetenv("AXIORA_SIM_PCI_BOARDS");
    handle_ = dlopen(pmxtest::sdkPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    ASSERT_EQ(api.bind(handle_), 0);
  }
  void TearDown() override {
    if (api.GnDeviceUnload) api.GnDeviceUnload();
    if (handle_ != nullptr) dlclose(handle_);
    unsetenv("AXIORA_SIM_PCI_BOARDS");
    axHostSetMessageHook(nullptr, nullptr);
    pmxsimReset();
  }
  void loadDevice() {
    int n = 0;
    ASSERT_EQ(api.GnDeviceLoad(0, &n), 0);
  }

  PmxApi api;
  void* handle_ = nullptr;
};

TEST(PmxBoards, ParsesIdAndAxisEntries) {
  struct Case {
    const char* text;
    std::vector<std::pair<int, int>> boards;
  };
  const std::vector<Case> cases = {
      {"0xB240:8,0xB220:4", {{0xB240, 8}, {0xB220, 4}}},
      {"0xB210:4", {{0xB210, 4}}},
      {"45648:2", {{0xB250, 2}}},
      {"", {}},
      {"0xB240", {}},
      {"0xB240:0", {}},
      {"0xB240:65", {}},
      {"0xB240:40,0xB240:40", {}},
      {"0xB240:8,", {}},
      {"0x10000:4", {}},
      {"0xB240:8;0xB220:4", {}},
      {"B240:8", {}},
  };
  for (const Case& c : cases) {
    const auto got = pmxsim::parseBoards(c.text);
    ASSERT_EQ(got.size(), c.boards.size()) << c.text;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].id, c.boards[i].first) << c.text;
      EXPECT_EQ(got[i].axes, c.boards[i].second) << c.text;
    }
  }
  std::string seventeen;
  for (int i = 0; i < 17; ++i) seventeen += (i ? "," : "") + std::string("0xB210:1");
  EXPECT_TRUE(pmxsim::parseBoards(seventeen.c_str()).empty());
}

TEST_F(PmxConfigTest, AFaultFixedOnOneAxisStaysUntilClearedAndIsTheLastError) {
  loadDevice();
  const int code = -2203;  // request refused, axis 3
  pmxsimFailCall("pmxGnSetServoOn", 3, code);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(api.GnSetServoOn(3, 1), code);
  EXPECT_EQ(api.GnSetServoOn(2, 1), 0);
  int last = 0;
  ASSERT_EQ(api.ErrGetLastCode(&last), 0);
  EXPECT_EQ(last, code);
  std::vector<std::string> shown;
  axHostSetMessageHook(
      [](void* user, const char* text, const char*, unsigned) -> int {
        static_cast<std::vector<std::string>*>(user)->push_back(text);
        return 1;
      },
      &shown);
  api.GnSetServoOn(3, 1);
  EXPECT_EQ(api.GnSetServoOn(1, 1), 0);
  api.ErrShowLast(nullptr);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Request refused (-2203)");
  pmxsimClearFaults();
  EXPECT_EQ(api.GnSetServoOn(3, 1), 0);

  // Every call of a name, whatever its axis.
  pmxsimFailCall("pmxGnSetServoOn", -1, -1299);
  EXPECT_EQ(api.GnSetServoOn(0, 1), -1299);
  EXPECT_EQ(api.GnSetServoOn(5, 1), -1299);
  pmxsimClearFaults();
  EXPECT_EQ(api.GnSetServoOn(5, 1), 0);
}

}  // namespace
