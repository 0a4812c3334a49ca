/*
 * Finds the point-to-point page's fields inside the work-data block of one platform. Every lookup
 * checks its bounds and returns an empty ByteView when they fail. p2pdata chooses the single-mode
 * or multi-mode record of an axis. ResetP2PWorkData writes defaults into both records of every
 * axis and into both mode sets of the common section.
 */
#include "PageSections.h"

#include "ProcessValues.h"

namespace pagesections {

ByteView AxisSection(int platform, int axis, size_t offset, size_t size) {
    // The check covers both the axis index and whether offset plus size fits in one axis record.
    if (axis < 0 || axis >= workdata::AxisRecordCount || offset + size > workdata::AxisRecordSize)
        return {};
    return WorkDataBlock(platform).sub(workdata::axisRecordOffset(platform, axis) + offset, size);
}

ByteView CommonSection(int platform, size_t offset, size_t size) {
    if (offset + size > workdata::PageCommonSize)
        return {};
    return WorkDataBlock(platform).sub(workdata::pageCommonOffset(platform) + offset, size);
}

void WriteSpeedDefaults(ByteView r, const SpeedFields& f, bool board) {
    r.setI32(f.speedMode, 2);
    r.setF64(f.maxPps, 655350.0);
    r.setF64(f.iniSpeed, 0.0);
    // The end speed is written only on device boards, and only when the caller's field list has
    // one.
    if (board && f.endSpeed != NoField)
        r.setF64(f.endSpeed, 0.0);
    r.setF64(f.workSpeed, board ? 400000.0 : 10000.0);
    r.setF64(f.accel, board ? 800000.0 : 100000.0);
    r.setF64(f.decel, board ? 800000.0 : 100000.0);
    r.setI32(f.accDecSync, 1);
}

} // namespace pagesections

namespace p2pdata {

ByteView Record(int platform, int axis, int multi) {
    return pagesections::AxisSection(platform, axis, multi ? MultiRecord : SingleRecord, RecordSize);
}

ByteView CommonsOf(int platform) { return pagesections::CommonSection(platform, Commons, CommonsSize); }

} // namespace p2pdata

void ResetP2PWorkData() {
    using namespace p2pdata;
    const int platform = DevicePlatform.load();
    const bool device = platform == PlatformRtex || platform == PlatformMechatrolink;
    for (int axis = 0; axis < workdata::AxisRecordCount; ++axis)
        for (int multi = 0; multi < 2; ++multi) {
            const ByteView r = Record(platform, axis, multi);
            r.setI32(OpMode, 0);
            r.setI32(RatioSpeedMode, 2);
            // The velocity ratio defaults to 100 on device boards or in multi mode, and to 50
            // otherwise.
            r.setF64(VelRatio, device || multi ? 100.0 : 50.0);
            r.setF64(AccRatio, 100.0);
            r.setF64(DecRatio, 100.0);
            r.setF64(Distance, device ? 1000000.0 : 1000.0);
            r.setF64(Position1, 0.0);
            r.setF64(Position2, device ? 1000000.0 : 1000.0);
            pagesections::WriteSpeedDefaults(
                r, {SpeedMode, MaxPps, IniSpeed, EndSpeed, WorkSpeed, Accel, Decel, AccDecSync}, device);
        }
    const ByteView c = CommonsOf(platform);
    for (int multi = 0; multi < 2; ++multi) {
        const size_t m = ModeSet(multi);
        // Each mode's fields sit at the offset ModeSet gives. The multi set on a device board is
        // the only case that starts at 3; every other case starts at 1.
        c.setU32(m + SelectedLo, multi && device ? 3u : 1u);
        c.setU32(m + CurrentLo, 1u);
        c.setI32(m + CurrentAxis, 0);
        c.setI32(m + Repeat, 0);
        c.setF64(m + Interval, 1.0);
        c.setI32(m + ParamMode, 2);
        c.setI32(m + ButtonMode, 0);
    }
}
