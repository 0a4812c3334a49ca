#pragma once
// The four per-platform work-data blocks: motion configuration, per-axis
// page records, page settings and the page registry's tail. Each section is
// read and written in place by its owner, on the GUI thread.
#include "ByteView.h"

#include <cstddef>
#include <cstdint>

namespace workdata {

inline constexpr int PlatformCount = 4;  // 0 PCI, 1 NWIO, 2 RTEX, 3 MECHATROLINK-III

inline constexpr size_t PciBlockSize = 237480;
inline constexpr size_t NwioBlockSize = 1110840;
inline constexpr size_t RtexBlockSize = 237992;
inline constexpr size_t MechBlockSize = 237992;

// Block size of a platform, 0 for anything else.
constexpr size_t blockSize(int platform) {
    switch (platform) {
    case 0: return PciBlockSize;
    case 1: return NwioBlockSize;
    case 2: return RtexBlockSize;
    case 3: return MechBlockSize;
    default: return 0;
    }
}

// The registry's three ints at the end of every block.
constexpr size_t activePageOffset(size_t size) { return size - 416; }
constexpr size_t previousPageOffset(size_t size) { return size - 412; }
constexpr size_t openPagesMaskOffset(size_t size) { return size - 408; }

// Header of the last imported motion configuration file (not on NWIO).
inline constexpr size_t ConfigFileHeaderOffset = 408;
inline constexpr size_t ConfigFileHeaderSize = 404;

// Motion configuration image.
constexpr size_t configImageOffset(int platform) { return platform == 1 ? 408 : 816; }
constexpr size_t configImageSize(int platform) {
    switch (platform) {
    case 0: return 88056;
    case 1: return 961824;
    case 2:
    case 3: return 88568;
    default: return 0;
    }
}

// Networked configuration image: node count, node table, node info list.
inline constexpr size_t NodeCountOffset = 412;
inline constexpr size_t NodeTableOffset = 416;
inline constexpr size_t NodeTableRecordSize = 3024;
inline constexpr size_t NodeInfoListOffset = 768512;
inline constexpr size_t NodeInfoRecordSize = 760;

// Per-axis page records: 64 of 2192 bytes.
inline constexpr int AxisRecordCount = 64;
inline constexpr size_t AxisRecordSize = 2192;
constexpr size_t axisRecordsOffset(int platform) {
    switch (platform) {
    case 0: return 88872;
    case 1: return 962232;
    case 2:
    case 3: return 89384;
    default: return 0;
    }
}
constexpr size_t axisRecordOffset(int platform, int axis) {
    return axisRecordsOffset(platform) + AxisRecordSize * static_cast<size_t>(axis);
}
// Offsets inside an axis record.
namespace axisrec {
inline constexpr size_t DeviceId = 0;
inline constexpr size_t BoardNumber = 4;
inline constexpr size_t HomeReturn = 8;
inline constexpr size_t PointToPoint = 152;
inline constexpr size_t Linear = 472;
inline constexpr size_t Circular = 600;
inline constexpr size_t MasterSlave = 704;
inline constexpr size_t PositionCompare = 816;
inline constexpr size_t ExternalSwitch = 1080;
inline constexpr size_t Spline = 1688;
} // namespace axisrec

// Page common sections, 7904 bytes.
inline constexpr size_t PageCommonSize = 7904;
constexpr size_t pageCommonOffset(int platform) {
    switch (platform) {
    case 0: return 229160;
    case 1: return 1102520;
    case 2:
    case 3: return 229672;
    default: return 0;
    }
}
namespace common {
inline constexpr size_t HomeReturn = 0;
inline constexpr size_t PointToPoint = 112;
inline constexpr size_t Linear = 360;
inline constexpr size_t Circular = 552;
inline constexpr size_t MasterSlave = 904;
inline constexpr size_t PositionCompare = 988;
inline constexpr size_t ManualPulser = 1072;
inline constexpr size_t ExternalSwitch = 1156;
inline constexpr size_t Helical = 7136;
inline constexpr size_t Spline = 7392;
} // namespace common

// The sections follow each other without a gap up to the registry tail.
static_assert(axisRecordsOffset(0) == configImageOffset(0) + configImageSize(0));
static_assert(axisRecordsOffset(1) == configImageOffset(1) + configImageSize(1));
static_assert(axisRecordsOffset(2) == configImageOffset(2) + configImageSize(2));
static_assert(pageCommonOffset(0) == axisRecordsOffset(0) + AxisRecordSize * AxisRecordCount);
static_assert(pageCommonOffset(1) == axisRecordsOffset(1) + AxisRecordSize * AxisRecordCount);
static_assert(pageCommonOffset(2) == axisRecordsOffset(2) + AxisRecordSize * AxisRecordCount);
static_assert(activePageOffset(PciBlockSize) == pageCommonOffset(0) + PageCommonSize);
static_assert(activePageOffset(NwioBlockSize) == pageCommonOffset(1) + PageCommonSize);
static_assert(activePageOffset(RtexBlockSize) == pageCommonOffset(2) + PageCommonSize);

struct Blocks {
    uint8_t Pci[PciBlockSize];
    uint8_t Nwio[NwioBlockSize];
    uint8_t Rtex[RtexBlockSize];
    uint8_t Mech[MechBlockSize];
};
static_assert(sizeof(Blocks::Pci) == 237480);
static_assert(sizeof(Blocks::Nwio) == 1110840);
static_assert(sizeof(Blocks::Rtex) == 237992);
static_assert(sizeof(Blocks::Mech) == 237992);
static_assert(sizeof(Blocks) == 237480 + 1110840 + 2 * 237992);

} // namespace workdata

// The process-wide blocks, all held at once; the one of the current
// DevicePlatform is the live one. Zero at start.
extern workdata::Blocks WorkDataImage;

// The block of a platform; an empty view for a platform outside 0..3.
ByteView WorkDataBlock(int platform);
