#include "CircularInterpolationForm.h"

#include "PageSections.h"
#include "PlatformValues.h"
#include "ProcessValues.h"

using namespace circdata;

ByteView circdata::SpeedOf(int platform, int axis) {
    return pagesections::AxisSection(platform, axis, SpeedRecord, SpeedRecordSize);
}

ByteView circdata::CommonsOf(int platform) { return pagesections::CommonSection(platform, Commons, CommonsSize); }

void ResetCircularInterpolationWorkData() {
    const int platform = DevicePlatform.load();
    const bool board = platform == PlatformRtex || platform == PlatformMechatrolink;
    const bool pci = platform == PlatformPci;
    const ByteView c = CommonsOf(platform);
    c.setI32(ArcMode, 0);
    c.setI32(OpMode, 0);
    c.setF64(Rec0EndAngle, board ? 180.0 : (pci ? 360.0 : 90.0));
    c.setF64(Rec0X1, board ? 20000.0 : 1000.0);
    c.setF64(Rec0Y1, board ? 20000.0 : 1000.0);
    c.setF64(Rec1X1, board ? 20000.0 : 1000.0);
    c.setF64(Rec1X2, board ? 40000.0 : 2000.0);
    c.setF64(Rec1Y1, board ? 20000.0 : 1000.0);
    c.setF64(Rec1Y2, board ? 40000.0 : 2000.0);
    c.setF64(Rec2EndAngle, board ? 180.0 : 90.0);
    c.setF64(Rec2X1, board ? 40000.0 : 200.0);
    c.setF64(Rec2X2, board ? 40000.0 : 600.0);
    c.setF64(Rec2Y1, board ? 0.0 : 300.0);
    c.setF64(Rec2Y2, board ? 40000.0 : 700.0);
    c.setI32(MapSpeedMode, 2);
    c.setI32(VectorMode, 0);
    c.setF64(VelRatio, board ? 100.0 : 50.0);
    c.setF64(AccRatio, 100.0);
    c.setF64(DecRatio, 100.0);
    c.setF64(VectorVel, board ? 400000.0 : 10000.0);
    c.setF64(VectorAcc, board ? 800000.0 : 100000.0);
    c.setF64(VectorDec, board ? 800000.0 : 100000.0);
    c.setI32(Repeat, 0);
    c.setF64(Interval, 1.0);
    c.setI32(ArcAxisX, 0);
    c.setI32(ArcAxisYItem, 1);
    for (int axis = 0; axis < AxisTableSize; ++axis) {
        const ByteView r = SpeedOf(platform, axis);
        r.setI32(SpeedMode, 2);
        r.setF64(MaxPps, 655350.0);
        r.setF64(IniSpeed, 0.0);
        if (board)
            r.setF64(EndSpeed, 0.0);
        r.setF64(WorkSpeed, board ? 400000.0 : 10000.0);
        r.setF64(Accel, board ? 800000.0 : 100000.0);
        r.setF64(Decel, board ? 800000.0 : 100000.0);
        r.setI32(SpeedSync, 1);
    }
}
