// The simulated SDK's board list, its configuration image and the faults a
// test can fix on one axis.
#include "AxioraHost.h"
#include "MotionConfig.h"
#include "PmxApi.h"
#include "PmxSimControl.h"
#include "pmxsim.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using pmxtest::PmxApi;

class PmxConfigTest : public ::testing::Test {
 protected:
  // Resets the simulator and removes both board variables, so no earlier test's setting is carried
  // over. Then a fresh libPmxSDK.so is opened with RTLD_NOW and every slot must bind.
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
    // The null check covers a SetUp that stopped before binding.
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
  // Entries are id:axes pairs joined by commas. Ids are written in hex with 0x or in decimal:
  // 45648 is 0xB250. One bad entry empties the whole list: no axis count, 0 or 65 axes, a trailing
  // comma, an id above 0xFFFF, a semicolon, or hex without 0x. Two entries of 40 axes are refused
  // together although each is within range alone.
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
  // Seventeen entries of one axis each are refused.
  EXPECT_TRUE(pmxsim::parseBoards(seventeen.c_str()).empty());
}

TEST_F(PmxConfigTest, AFaultFixedOnOneAxisStaysUntilClearedAndIsTheLastError) {
  loadDevice();
  const int code = -2203;  // request refused, axis 3
  // The fault applies to pmxGnSetServoOn on axis 3 only, and it repeats on every call until
  // cleared.
  pmxsimFailCall("pmxGnSetServoOn", 3, code);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(api.GnSetServoOn(3, 1), code);
  EXPECT_EQ(api.GnSetServoOn(2, 1), 0);
  int last = 0;
  // The success on axis 2 did not reset the last error, which still holds the axis-3 code.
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
  // A success on axis 1 after the fault still leaves ErrShowLast showing the refused call's text
  // with its code, exactly once.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Request refused (-2203)");
  pmxsimClearFaults();
  EXPECT_EQ(api.GnSetServoOn(3, 1), 0);

  // Every call of a name, whatever its axis.
  pmxsimFailCall("pmxGnSetServoOn", -1, -1299);
  // Axis -1 makes the fault hit every call of the name, on axes 0 and 5 alike.
  EXPECT_EQ(api.GnSetServoOn(0, 1), -1299);
  EXPECT_EQ(api.GnSetServoOn(5, 1), -1299);
  pmxsimClearFaults();
  EXPECT_EQ(api.GnSetServoOn(5, 1), 0);
}

TEST_F(PmxConfigTest, BoardsListedWithInstancesSlotsAndFirstAxes) {
  const int ids[] = {0xB210, 0xB240};
  const int axes[] = {4, 8};
  pmxsimSetBoards(ids, axes, 2);
  int count = 0;
  ASSERT_EQ(api.GnDeviceLoad(0, &count), 0);
  EXPECT_EQ(count, 2);
  int n = 0;
  ASSERT_EQ(api.AdvGetNumAvailAxes(&n), 0);
  EXPECT_EQ(n, 12);
  // Both fill functions must produce the same list. The 0xEE fill exposes any field they leave
  // unwritten.
  for (auto* fill : {api.AdvEnumMotDevices, api.AdvGetMotDevMap}) {
    PmxDeviceList list;
    std::memset(&list, 0xEE, sizeof list);
    ASSERT_EQ(fill(&list), 0);
    ASSERT_EQ(list.Count, 2);
    struct Row {
      int id, instance, slot, axes, first;
    };
    // Slots count up per board, each distinct id starts at instance 0, and first axes add up: 0,
    // then 4.
    const Row rows[] = {{0xB210, 0, 0, 4, 0}, {0xB240, 0, 1, 8, 4}};
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(list.Devices[i].DeviceId, rows[i].id);
      EXPECT_EQ(list.Devices[i].DeviceInstance, rows[i].instance);
      EXPECT_EQ(list.Devices[i].DeviceSlot, rows[i].slot);
      EXPECT_EQ(list.Devices[i].BoardAxisCount, rows[i].axes);
      EXPECT_EQ(list.Devices[i].FirstAxis, rows[i].first);
      EXPECT_EQ(list.Devices[i].DeviceInfoWord, 0u);
    }
  }
  int id = 0;
  ASSERT_EQ(api.AdvGetMotDeviceId(1, &id), 0);
  EXPECT_EQ(id, 0xB240);
  // Board index 2 is past the two boards and is refused, and so is a null list.
  EXPECT_LT(api.AdvGetMotDeviceId(2, &id), 0);
  EXPECT_LT(api.AdvEnumMotDevices(nullptr), 0);
}

TEST_F(PmxConfigTest, BoardsOfTheEnvironmentAndRepeatedIds) {
  // The repeated 0xB240 becomes instance 1 with first axis 8, and 0xB224 is instance 0 of its own
  // id. With 8 + 8 + 2 = 18 axes, axes 16 and 17 belong to the third board.
  setenv("AXIORA_SIM_PCI_BOARDS", "0xB240:8,0xB240:8,0xB224:2", 1);
  loadDevice();
  PmxDeviceList list;
  ASSERT_EQ(api.AdvEnumMotDevices(&list), 0);
  ASSERT_EQ(list.Count, 3);
  EXPECT_EQ(list.Devices[1].DeviceInstance, 1);
  EXPECT_EQ(list.Devices[1].FirstAxis, 8);
  EXPECT_EQ(list.Devices[2].DeviceInstance, 0);
  // Capability 1 only on the QX220a axes.
  for (int axis : {0, 15, 16, 17}) {
    int v = -1;
    ASSERT_EQ(api.AdvGetAxisCapability(axis, 1, &v), 0);
    EXPECT_EQ(v, axis >= 16 ? 1 : 0) << axis;
  }
  api.GnDeviceUnload();
  // With a malformed value, the load yields one 0xB240 board of 8 axes.
  setenv("AXIORA_SIM_PCI_BOARDS", "0xB240:8,junk", 1);
  loadDevice();
  ASSERT_EQ(api.AdvEnumMotDevices(&list), 0);
  ASSERT_EQ(list.Count, 1);
  EXPECT_EQ(list.Devices[0].DeviceId, 0xB240);
  EXPECT_EQ(list.Devices[0].BoardAxisCount, 8);
}

// An image whose defined list is the installed boards.
std::vector<uint8_t> matchingImage(const std::vector<std::pair<int, int>>& boards) {
  // Starts from the default PCI image and overwrites its defined device list. Writes go through
  // the ByteView into bytes. First axes add up: {{0xB210, 4}, {0xB240, 8}} gives 0 and 4.
  std::vector<uint8_t> bytes(motioncfg::PciImageSize);
  const ByteView v(bytes.data(), bytes.size());
  motioncfg::DefaultPciConfig(v);
  const motioncfg::PciConfigImage image(v);
  image.setDefinedDeviceCount(static_cast<uint16_t>(boards.size()));
  int first = 0;
  for (std::size_t i = 0; i < boards.size(); ++i) {
    const auto d = image.device(static_cast<int>(i));
    d.setDeviceId(static_cast<uint16_t>(boards[i].first));
    d.setBoardAxisCount(static_cast<uint16_t>(boards[i].second));
    d.setFirstAxis(static_cast<uint16_t>(first));
    first += boards[i].second;
  }
  return bytes;
}

TEST_F(PmxConfigTest, WholeImageTakenWhenItsBoardsMatch) {
  const int ids[] = {0xB210, 0xB240};
  const int axes[] = {4, 8};
  pmxsimSetBoards(ids, axes, 2);
  loadDevice();
  auto bytes = matchingImage({{0xB210, 4}, {0xB240, 8}});
  const motioncfg::PciConfigImage image(ByteView(bytes.data(), bytes.size()));
  image.record(3).setVelocity(4321.5);
  image.record(3).setElLogic(1);
  image.record(3).setCmpWidth(25);
  image.common().setDebugLogFilePath("C:\\Other.log");
  // The edited record and the log path are read back below. The mode and acceleration come
  // unchanged from the default image.
  ASSERT_EQ(api.AdvInitFromTpxBuffer(bytes.data()), 0);
  int mode = -1;
  double work = 0, acc = 0, dec = 0;
  ASSERT_EQ(api.CfgGetSpeedPattern(3, &mode, &work, &acc, &dec), 0);
  EXPECT_EQ(work, 4321.5);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(acc, 100000.0);
  int v = -1;
  ASSERT_EQ(api.CfgGetMioProperty(3, 4, &v), 0);
  EXPECT_EQ(v, 1);
  ASSERT_EQ(api.CfgGetMioProperty(3, 23, &v), 0);
  EXPECT_EQ(v, 3);  // 25 lies in the 20..99 range
  char path[260] = {};
  ASSERT_EQ(api.DlogGetCurFilePath(path), 0);
  EXPECT_STREQ(path, "C:\\Other.log");

  // One board missing from the defined list: refused, shown as its text.
  auto missing = matchingImage({{0xB210, 4}});
  // An image that lacks one installed board is refused. The speed read next shows that the
  // configuration taken before is kept.
  const int rc = api.AdvInitFromTpxBuffer(missing.data());
  EXPECT_LT(rc, 0);
  ASSERT_EQ(api.CfgGetSpeedPattern(3, &mode, &work, &acc, &dec), 0);
  EXPECT_EQ(work, 4321.5);
  std::vector<std::string> shown;
  axHostSetMessageHook(
      [](void* user, const char* text, const char*, unsigned) -> int {
        static_cast<std::vector<std::string>*>(user)->push_back(text);
        return 1;
      },
      &shown);
  api.ErrShowLast(nullptr);
  ASSERT_EQ(shown.size(), 1u);
  // The shown text ends with the same negative code that the call returned.
  EXPECT_EQ(shown[0], "Configuration does not match the installed boards (" + std::to_string(rc) + ")");
  // Another instance of the same board does not match either.
  auto instance = matchingImage({{0xB210, 4}, {0xB240, 8}});
  // Only the second device's instance is changed, to 1, and that alone makes the image fail to
  // match.
  motioncfg::PciConfigImage(ByteView(instance.data(), instance.size())).device(1).setDeviceInstance(1);
  EXPECT_LT(api.AdvInitFromTpxBuffer(instance.data()), 0);
  EXPECT_LT(api.AdvInitFromTpxBuffer(nullptr), 0);
}

TEST_F(PmxConfigTest, SettingsReadAndWriteTheirImageFields) {
  loadDevice();
  // The defaults of a PCI configuration at device load.
  double minPps = 0, maxPps = 0;
  // Defaults read right after device load: speed range 10 to 655350, log level 0 with its default
  // path, and a check interval of 50.
  ASSERT_EQ(api.CfgGetSpeedRange(0, &minPps, &maxPps), 0);
  EXPECT_EQ(maxPps, 655350.0);
  EXPECT_DOUBLE_EQ(minPps, 10.0);
  int level = -1;
  char path[260] = {};
  ASSERT_EQ(api.DlogGetCurLevel(&level), 0);
  ASSERT_EQ(api.DlogGetCurFilePath(path), 0);
  EXPECT_EQ(level, 0);
  EXPECT_STREQ(path, "C:\\QuenMotion.log");
  int on = -1, interval = 0;
  ASSERT_EQ(api.CfgGetActSpdCheck(&on, &interval), 0);
  EXPECT_EQ(interval, 50);

  struct Case {
    int prop, value, readBack;
  };
  // Each case is {property, value written, value read back} on axis 2.
  for (const Case& c : {Case{0, 1, 1}, Case{20, 2, 2}, Case{21, 5, 5}, Case{23, 4, 4}, Case{24, 7, 7}, Case{25, 1, 1}}) {
    ASSERT_EQ(api.CfgSetMioProperty(2, c.prop, c.value), 0) << c.prop;
    int v = -1;
    ASSERT_EQ(api.CfgGetMioProperty(2, c.prop, &v), 0);
    EXPECT_EQ(v, c.readBack) << c.prop;
  }
  // Refused writes: property 26 and property -1 are out of range, and so are the values 3 for
  // property 20, 2 for property 0 and 8 for property 23.
  for (const Case& c : {Case{26, 0, 0}, Case{-1, 0, 0}, Case{20, 3, 0}, Case{0, 2, 0}, Case{23, 8, 0}})
    EXPECT_LT(api.CfgSetMioProperty(2, c.prop, c.value), 0) << c.prop << " " << c.value;
  int v = 0;
  // A null output pointer and axis 64 are both refused.
  EXPECT_LT(api.CfgGetMioProperty(2, 4, nullptr), 0);
  EXPECT_LT(api.CfgGetMioProperty(64, 4, &v), 0);

  ASSERT_EQ(api.CfgSetManExtLimit(1, 1, 1, 0), 0);
  int second = -1;
  ASSERT_EQ(api.CfgGetManExtLimit(1, 1, &v, &second), 0);
  EXPECT_EQ(v, 1);
  ASSERT_EQ(api.CfgGetManExtLimit(1, 0, &v, &second), 0);
  EXPECT_EQ(v, 0);
  ASSERT_EQ(api.CfgSetFilterAB(1, 1, 0), 0);
  ASSERT_EQ(api.CfgGetFilterAB(1, 1, &v), 0);
  EXPECT_EQ(v, 0);
  ASSERT_EQ(api.CfgGetFilterAB(1, 0, &v), 0);
  EXPECT_EQ(v, 1);
  // Only the low 19 bits of the mask are kept, so 0x7FFFFFFF reads back as 0x7FFFF.
  ASSERT_EQ(api.IntSetMask(5, 0x7FFFFFFF), 0);
  ASSERT_EQ(api.IntGetMask(5, &v), 0);
  EXPECT_EQ(v, 0x7FFFF);
  int mode = -1, inverse = -1;
  ASSERT_EQ(api.CfgSetInMode(1, 3, 1), 0);
  ASSERT_EQ(api.CfgGetInMode(1, &mode, &inverse), 0);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(inverse, 1);
  ASSERT_EQ(api.ErrSetEnableAutoMessage(1), 0);
  ASSERT_EQ(api.ErrGetEnableAutoMessage(&v), 0);
  EXPECT_EQ(v, 1);

  // A unit factor changes how a move is converted.
  ASSERT_EQ(api.CfgSetUnitDist(0, 10.0), 0);
  double unit = 0;
  ASSERT_EQ(api.CfgGetUnitDist(0, &unit), 0);
  EXPECT_EQ(unit, 10.0);
}

}  // namespace
