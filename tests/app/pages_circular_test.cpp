// The circular interpolation page's sections: where they lie and the
// defaults per platform.
#include "CircularInterpolationForm.h"
#include "PageFixture.h"
#include "WorkPageRegistry.h"

using axtest::PageTest;

namespace {

struct CircularResetCase {
    const char* name;
    int platform;
    size_t commons;  // offset of the commons in the platform's block
    size_t axis1;    // offset of axis 1's speed record
    double endAngle0, x1Rec0, endAngle2, y1Rec2, velRatio, work, accel;
};

class CircularResetTest : public PageTest, public ::testing::WithParamInterface<CircularResetCase> {};

TEST_P(CircularResetTest, WritesTheDefaultsAndLeavesReservedBytes) {
    const CircularResetCase c = GetParam();
    DevicePlatform.store(c.platform);
    const ByteView block = WorkDataBlock(c.platform);
    ASSERT_EQ(workdata::pageCommonOffset(c.platform) + circdata::Commons, c.commons);
    ASSERT_EQ(workdata::axisRecordOffset(c.platform, 1) + circdata::SpeedRecord, c.axis1);
    // Reserved bytes and, on PCI and NWIO, the end speed keep what they held.
    block.setF64(c.commons + 16, 7.25);
    block.setI32(c.commons + 244, 99);
    block.setF64(c.axis1 + circdata::EndSpeed, 9.5);
    block.setI32(c.axis1 + 4, 42);
    ResetCircularInterpolationWorkData();
    const ByteView cm = circdata::CommonsOf(c.platform);
    EXPECT_EQ(cm.f64(circdata::Rec0EndAngle), c.endAngle0);
    EXPECT_EQ(cm.f64(circdata::Rec0X1), c.x1Rec0);
    EXPECT_EQ(cm.f64(circdata::Rec2EndAngle), c.endAngle2);
    EXPECT_EQ(cm.f64(circdata::Rec2Y1), c.y1Rec2);
    EXPECT_EQ(cm.f64(circdata::VelRatio), c.velRatio);
    EXPECT_EQ(cm.i32(circdata::MapSpeedMode), 2);
    EXPECT_EQ(cm.i32(circdata::ArcAxisX), 0);
    EXPECT_EQ(cm.i32(circdata::ArcAxisYItem), 1);
    EXPECT_EQ(block.f64(c.commons + 16), 7.25);
    EXPECT_EQ(block.i32(c.commons + 244), 99);
    const bool board = c.platform >= 2;
    for (int a : {0, 1, 63}) {
        const ByteView r = circdata::SpeedOf(c.platform, a);
        EXPECT_EQ(r.i32(circdata::SpeedMode), 2);
        EXPECT_EQ(r.f64(circdata::MaxPps), 655350.0);
        EXPECT_EQ(r.f64(circdata::IniSpeed), 0.0);
        EXPECT_EQ(r.f64(circdata::WorkSpeed), c.work);
        EXPECT_EQ(r.f64(circdata::Accel), c.accel);
        EXPECT_EQ(r.f64(circdata::Decel), c.accel);
        EXPECT_EQ(r.i32(circdata::SpeedSync), 1);
    }
    EXPECT_EQ(block.f64(c.axis1 + circdata::EndSpeed), board ? 0.0 : 9.5);
    EXPECT_EQ(block.i32(c.axis1 + 4), 42);
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, CircularResetTest,
    ::testing::Values(CircularResetCase{"Pci", 0, 229712, 89472 + 2192, 360, 1000, 90, 300, 50, 10000, 100000},
                      CircularResetCase{"Nwio", 1, 1103072, 962832 + 2192, 90, 1000, 90, 300, 50, 10000, 100000},
                      CircularResetCase{"Rtex", 2, 230224, 89984 + 2192, 180, 20000, 180, 0, 100, 400000, 800000},
                      CircularResetCase{"Mechatrolink", 3, 230224, 89984 + 2192, 180, 20000, 180, 0, 100, 400000,
                                        800000}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
