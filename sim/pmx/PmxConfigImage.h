// The simulated SDK's configuration is one PCI motion configuration image,
// read and written through the same field accessors as the program's; the
// board list is laid out from the installed boards. Free functions, so that
// the SDK's calls stay thin and the mapping is tested on its own.
#pragma once

#include "MotionConfig.h"
#include "PmxSimControl.h"
#include "pmxsdk_api.h"

#include <vector>

namespace pmxsim {

inline constexpr int kMioPropertyCount = motioncfg::MioPropertyCount;
inline constexpr int kCmpWidthProperty = motioncfg::CmpWidthProperty;

// A machine-I/O property (CmMioPropertyId 0..25) of an axis record. False
// for an unknown id or (set) a value outside the property's range.
bool getMioProperty(const motioncfg::PciAxisRecord& rec, int prop, int* value);
bool setMioProperty(const motioncfg::PciAxisRecord& rec, int prop, int value);

// The installed boards as the SDK lists them: instances counted from 0 per
// id, slot = position, first axis the running sum, info word 0.
void fillDeviceList(const std::vector<Board>& boards, PmxDeviceList* list);

// True when the image's defined device list is the installed list: the same
// count, and per entry the same id, instance and axis count.
bool definedMatchesInstalled(const motioncfg::PciConfigImage& image, const std::vector<Board>& boards);

// The board id that holds an axis, 0 when none.
uint16_t boardIdOfAxis(const std::vector<Board>& boards, int axis);

}  // namespace pmxsim
