#include "PmxConfigImage.h"

#include <cstring>

namespace pmxsim {
namespace {

using motioncfg::Field;
using motioncfg::PciAxisRecord;

struct MioProperty {
  Field field;
  int max;  // highest value the property takes
};

// By CmMioPropertyId; 23 is the list position of the coded CMP width.
const MioProperty kMio[kMioPropertyCount] = {
    {PciAxisRecord::AlmLogicField, 1},      {PciAxisRecord::AlmStopModeField, 1},
    {PciAxisRecord::CmpSignalTypeField, 1}, {PciAxisRecord::DrLogicField, 1},
    {PciAxisRecord::ElLogicField, 1},       {PciAxisRecord::ElStopModeField, 1},
    {PciAxisRecord::ErcLogicField, 1},      {PciAxisRecord::ErcOutAtHomeField, 1},
    {PciAxisRecord::EzLogicField, 1},       {PciAxisRecord::InpEnableField, 1},
    {PciAxisRecord::InpLogicField, 1},      {PciAxisRecord::LtcLogicField, 1},
    {PciAxisRecord::Ltc2SourceField, 1},    {PciAxisRecord::OrgLogicField, 1},
    {PciAxisRecord::SdEnableField, 1},      {PciAxisRecord::SdLogicField, 1},
    {PciAxisRecord::SdLatchField, 1},       {PciAxisRecord::SdModeField, 1},
    {PciAxisRecord::StaModeField, 1},       {PciAxisRecord::StaSignalTypeField, 1},
    {PciAxisRecord::StpModeField, 2},       {PciAxisRecord::ClrCountersField, 15},
    {PciAxisRecord::ClrSignalTypeField, 3}, {PciAxisRecord::CmpWidthField, 7},
    {PciAxisRecord::ErcOnTimeField, 7},     {PciAxisRecord::SvonLogicField, 1},
};

}  // namespace

bool getMioProperty(const PciAxisRecord& rec, int prop, int* value) {
  if (prop < 0 || prop >= kMioPropertyCount || value == nullptr) return false;
  const int stored = static_cast<int>(motioncfg::readNumber(rec.bytes(), kMio[prop].field));
  *value = prop == kCmpWidthProperty ? motioncfg::CmpWidthToIndex(stored) : stored;
  return true;
}

bool setMioProperty(const PciAxisRecord& rec, int prop, int value) {
  if (prop < 0 || prop >= kMioPropertyCount || value < 0 || value > kMio[prop].max) return false;
  const int stored = prop == kCmpWidthProperty ? motioncfg::CmpIndexToWidth(value) : value;
  motioncfg::writeNumber(rec.bytes(), kMio[prop].field, stored);
  return true;
}

void fillDeviceList(const std::vector<Board>& boards, PmxDeviceList* list) {
  std::memset(list, 0, sizeof *list);
  int first = 0;
  for (const Board& b : boards) {
    if (list->Count >= kMaxBoards) break;
    PmxDeviceRecord& d = list->Devices[list->Count];
    d.DeviceId = b.id;
    for (int i = 0; i < list->Count; ++i)
      if (list->Devices[i].DeviceId == b.id) ++d.DeviceInstance;
    d.DeviceSlot = static_cast<int16_t>(list->Count);
    d.BoardAxisCount = b.axes;
    d.FirstAxis = static_cast<uint16_t>(first);
    first += b.axes;
    ++list->Count;
  }
}

bool definedMatchesInstalled(const motioncfg::PciConfigImage& image, const std::vector<Board>& boards) {
  PmxDeviceList installed;
  fillDeviceList(boards, &installed);
  if (image.DefinedDeviceCount() != installed.Count) return false;
  for (int i = 0; i < installed.Count; ++i) {
    const motioncfg::DefinedDevice d = image.device(i);
    const PmxDeviceRecord& r = installed.Devices[i];
    if (d.DeviceId() != r.DeviceId || d.DeviceInstance() != r.DeviceInstance ||
        d.BoardAxisCount() != r.BoardAxisCount)
      return false;
  }
  return true;
}

uint16_t boardIdOfAxis(const std::vector<Board>& boards, int axis) {
  int first = 0;
  for (const Board& b : boards) {
    if (axis >= first && axis < first + b.axes) return b.id;
    first += b.axes;
  }
  return 0;
}

}  // namespace pmxsim
