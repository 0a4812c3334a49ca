/*
 * Maps an axis record's machine-I/O properties to and from their stored board fields, and lays out
 * the installed boards as a device list. The get and set functions share the property-id check.
 * The set function also bounds the value by the per-property maximum table. The compare-width
 * property is converted between index and stored width in both directions. fillDeviceList and
 * boardIdOfAxis number axes the same way, each board taking the next b.axes numbers, and
 * definedMatchesInstalled compares an image against the list fillDeviceList builds.
 */
#include "PmxConfigImage.h"

#include <cstring>

namespace pmxsim {
namespace {

using motioncfg::PciAxisRecord;

// The highest value each property takes.
constexpr int kMioMax[kMioPropertyCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                            1, 1, 1, 1, 1, 1, 1, 2, 15, 3, 7, 7, 1};

}  // namespace

bool getMioProperty(const PciAxisRecord& rec, int prop, int* value) {
  if (prop < 0 || prop >= kMioPropertyCount || value == nullptr) return false;
  // For the compare-width property the stored number is a width, and the caller receives its index
  // instead.
  const int stored = static_cast<int>(motioncfg::readNumber(rec.bytes(), motioncfg::mioPropertyFields(prop)->board));
  *value = prop == kCmpWidthProperty ? motioncfg::CmpWidthToIndex(stored) : stored;
  return true;
}

bool setMioProperty(const PciAxisRecord& rec, int prop, int value) {
  // The id range check runs before kMioMax is indexed, so a bad id never reads past the table.
  if (prop < 0 || prop >= kMioPropertyCount || value < 0 || value > kMioMax[prop]) return false;
  const int stored = prop == kCmpWidthProperty ? motioncfg::CmpIndexToWidth(value) : value;
  motioncfg::writeNumber(rec.bytes(), motioncfg::mioPropertyFields(prop)->board, stored);
  return true;
}

void fillDeviceList(const std::vector<Board>& boards, PmxDeviceList* list) {
  // Zeroing starts Count at 0 and leaves every field not assigned below at 0.
  std::memset(list, 0, sizeof *list);
  int first = 0;
  for (const Board& b : boards) {
    // Boards past kMaxBoards are left out, and their axes get no FirstAxis.
    if (list->Count >= kMaxBoards) break;
    PmxDeviceRecord& d = list->Devices[list->Count];
    d.DeviceId = b.id;
    // The instance is the count of earlier entries with the same id; ids 5, 7, 5 give instances 0,
    // 0, 1.
    for (int i = 0; i < list->Count; ++i)
      if (list->Devices[i].DeviceId == b.id) ++d.DeviceInstance;
    d.DeviceSlot = static_cast<int16_t>(list->Count);
    d.BoardAxisCount = b.axes;
    // Boards of 4 and 2 axes get first axes 0 and 4.
    d.FirstAxis = static_cast<uint16_t>(first);
    first += b.axes;
    ++list->Count;
  }
}

bool definedMatchesInstalled(const motioncfg::PciConfigImage& image, const std::vector<Board>& boards) {
  PmxDeviceList installed;
  fillDeviceList(boards, &installed);
  // Built from the same boards, so a count mismatch also catches boards dropped at kMaxBoards.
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
    // With boards of 4 and 2 axes, axis 5 falls in the second board's range 4..5.
    if (axis >= first && axis < first + b.axes) return b.id;
    first += b.axes;
  }
  // Reached for a negative axis or one at or past the total axis count; this walk has no
  // kMaxBoards cap.
  return 0;
}

}  // namespace pmxsim
