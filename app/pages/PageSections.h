#pragma once
// A page's sections of the current platform's work-data block: its range of
// every 2,192-byte per-axis record and its part of the page commons. Views
// outside the block are empty (reads 0, writes nothing).
#include "ByteView.h"
#include "WorkDataImage.h"

#include <cstddef>

namespace pagesections {

// The page's range [offset, offset + size) of axis a's record on a platform.
ByteView AxisSection(int platform, int axis, size_t offset, size_t size);
// The page's part [offset, offset + size) of the page commons on a platform.
ByteView CommonSection(int platform, size_t offset, size_t size);

// Where a speed pattern sits in a page's record (offsets in the view).
struct SpeedFields {
    size_t speedMode, maxPps, iniSpeed, endSpeed, workSpeed, accel, decel, accDecSync;
};
inline constexpr size_t NoField = ~size_t(0);  // a record without end speed

// A fresh speed pattern: S-curve up to 655350 pulses/s from speed 0,
// acceleration and deceleration in step. The device boards' values
// (board) start faster and set the end speed to 0.
void WriteSpeedDefaults(ByteView r, const SpeedFields& f, bool board);

} // namespace pagesections

// The point-to-point page's sections: a single-mode and a multi-mode record
// per axis, and its commons.
namespace p2pdata {
inline constexpr size_t SingleRecord = workdata::axisrec::PointToPoint;  // 152
inline constexpr size_t MultiRecord = SingleRecord + 160;
inline constexpr size_t RecordSize = 160;
inline constexpr size_t Commons = workdata::common::PointToPoint;  // 112
inline constexpr size_t CommonsSize = 248;

// Per-axis record.
inline constexpr size_t OpMode = 0;
inline constexpr size_t RatioSpeedMode = 4;
inline constexpr size_t VelRatio = 8;
inline constexpr size_t AccRatio = 16;
inline constexpr size_t DecRatio = 24;
inline constexpr size_t Distance = 32;
inline constexpr size_t Position1 = 40;
inline constexpr size_t Position2 = 48;
inline constexpr size_t MaxPps = 56;
inline constexpr size_t IniSpeed = 64;
inline constexpr size_t EndSpeed = 72;
inline constexpr size_t SpeedMode = 80;
inline constexpr size_t WorkSpeed = 88;
inline constexpr size_t Accel = 96;
inline constexpr size_t Decel = 104;
inline constexpr size_t AccDecSync = 112;

// Commons: one set per mode (single at +0, multi at +120), then the mode.
inline constexpr size_t ModeSet(int multi) { return multi ? 120 : 0; }
inline constexpr size_t SelectedLo = 0;
inline constexpr size_t CurrentLo = 4;
inline constexpr size_t SelectedHi = 8;
inline constexpr size_t CurrentHi = 12;
inline constexpr size_t CurrentAxis = 16;
inline constexpr size_t Repeat = 20;
inline constexpr size_t Interval = 24;
inline constexpr size_t ParamMode = 32;
inline constexpr size_t ButtonMode = 36;
inline constexpr size_t MultiAxisMode = 240;

// The record of an axis in a mode (0 single, 1 multi) on a platform.
ByteView Record(int platform, int axis, int multi);
ByteView CommonsOf(int platform);

static_assert(MultiRecord + RecordSize == workdata::axisrec::Linear);
} // namespace p2pdata

// Writes the point-to-point defaults into the current platform's block:
// both records of all 64 axes and both sets of commons.
void ResetP2PWorkData();
