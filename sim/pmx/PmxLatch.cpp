// Latched positions.
#include "PmxSdkParts.h"

namespace pmxsim {

// ---- Latch ----------------------------------------------------------------------------

int Sdk::LtcIsLatched(int Axis, int* IsLatched) {
  return readAxis(Axis, IsLatched, [&](const AxisCfg& a) { return a.latched ? 1 : 0; });
}

int Sdk::LtcReadLatch(int Axis, int Counter, double* LatchedPos) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (LatchedPos == nullptr) return errorCode(Reason::NullPointer, Axis);
  // Counter 3 is divided by the axis's speed unit and counters 0 to 2 by its distance unit, to
  // turn the stored value into user units.
  if (Counter < 0 || Counter > 3) return errorCode(Reason::InvalidArgument, Axis);
  const auto& a = axis_[static_cast<std::size_t>(Axis)];
  *LatchedPos = a.latch[Counter] / (Counter == 3 ? a.unitSpeed : a.unitDist);
  return 0;
}

}  // namespace pmxsim
