#pragma once
// The circular interpolation page's sections (PageIndex 7): a block of the
// page commons per platform and a speed record in every axis's page record.
// The work-data file holds them raw, so the offsets are a file format.
#include "ByteView.h"
#include "WorkDataImage.h"

#include <cstddef>

namespace circdata {
inline constexpr size_t SpeedRecord = workdata::axisrec::Circular;  // 600
inline constexpr size_t SpeedRecordSize = 60;
inline constexpr size_t Commons = workdata::common::Circular;  // 552
inline constexpr size_t CommonsSize = 268;

// Commons; the gaps between the fields are reserved and never touched.
inline constexpr size_t ArcMode = 0;
inline constexpr size_t OpMode = 4;
inline constexpr size_t Rec0EndAngle = 8;
inline constexpr size_t Rec0X1 = 32;
inline constexpr size_t Rec0Y1 = 40;
inline constexpr size_t Rec1X1 = 80;
inline constexpr size_t Rec1X2 = 88;
inline constexpr size_t Rec1Y1 = 96;
inline constexpr size_t Rec1Y2 = 104;
inline constexpr size_t Rec2EndAngle = 112;
inline constexpr size_t Rec2X1 = 152;
inline constexpr size_t Rec2X2 = 160;
inline constexpr size_t Rec2Y1 = 168;
inline constexpr size_t Rec2Y2 = 176;
inline constexpr size_t MapSpeedMode = 184;
inline constexpr size_t VectorMode = 188;
inline constexpr size_t VelRatio = 192;
inline constexpr size_t AccRatio = 200;
inline constexpr size_t DecRatio = 208;
inline constexpr size_t VectorVel = 216;
inline constexpr size_t VectorAcc = 224;
inline constexpr size_t VectorDec = 232;
inline constexpr size_t Repeat = 240;
inline constexpr size_t Interval = 248;
inline constexpr size_t ArcAxisX = 260;
inline constexpr size_t ArcAxisYItem = 264;
static_assert(ArcAxisYItem + 4 == CommonsSize);

// Speed record of an axis.
inline constexpr size_t SpeedMode = 0;
inline constexpr size_t MaxPps = 8;
inline constexpr size_t IniSpeed = 16;
inline constexpr size_t EndSpeed = 24;
inline constexpr size_t WorkSpeed = 32;
inline constexpr size_t Accel = 40;
inline constexpr size_t Decel = 48;
inline constexpr size_t SpeedSync = 56;
static_assert(SpeedSync + 4 == SpeedRecordSize);

ByteView SpeedOf(int platform, int axis);
ByteView CommonsOf(int platform);
} // namespace circdata

// Writes the page's defaults into the current platform's block: the commons
// and the speed records of all 64 axes (PCI and NWIO keep the end speed).
void ResetCircularInterpolationWorkData();
