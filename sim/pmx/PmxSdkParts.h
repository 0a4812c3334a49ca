// What the SDK's family files share: the engine's names, the settings kept
// per axis, map and list, and the small argument helpers.
#pragma once

#include "AxioraHost.h"
#include "PmxSdk.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pmxsim {

using axiora::sim::ArcDirection;
using axiora::sim::ArcPlane;
using axiora::sim::Direction;
using axiora::sim::EventKind;
using axiora::sim::HomeState;
using axiora::sim::MapSpeedBasis;
using axiora::sim::MotionEngine;
using axiora::sim::MotionError;
using axiora::sim::MotionEvent;
using axiora::sim::MotionPhase;
using axiora::sim::Point2;
using axiora::sim::ProfileShape;
using axiora::sim::SpeedProfile;
using axiora::sim::StopReason;

struct Sdk::AxisCfg {
  double unitDist = 1.0;
  double unitSpeed = 1.0;
  double maxPps = 6553500.0;
  int speedMode = 1;
  double work = 1000.0, acc = 10000.0, dec = 10000.0;
  int ratioMode = 1;
  double velRatio = 100.0, accRatio = 100.0, decRatio = 100.0;
  double iniSpeed = 0.0;
  double target = 0.0;
  int alarmRes = 0;
  int homeMode = 0, homeEz = 0;
  double homeEsc = 0.0, homeOffset = 0.0;
  int homeClr = 0;
  int homeSpeedMode = 1;
  double homeVel = 5000.0, homeAcc = 50000.0, homeDec = 50000.0, homeRev = 500.0;
  int softEnable = 0;
  double softN = 0.0, softP = 0.0;
  int intMask = 0;
  int eventStatus = 0;
  int errorStatus = 0;
  bool latched = false;
  double latch[4] = {};
  // Pulser move: 0 home, 1 unlimited, 2 relative, 3 absolute; relative and
  // absolute end at their goal.
  bool pulser = false;
  int pulserMode = 0;
  int64_t pulserGoal = 0;
  // Master/slave: a registered slave follows its master's command position.
  bool slave = false;
  int slaveInverse = 0;
  double slaveMaxSpeed = 0.0;
  int64_t masterLast = 0;
  // Position compare: one point or a table walked in order.
  int cmpSource = 0, cmpMethod = 0;
  bool cmpOneSet = false, cmpCont = false;
  int64_t cmpOne = 0;
  std::vector<int64_t> cmpTable;
  std::size_t cmpNext = 0;
  bool cmpLastValid = false;
  int64_t cmpLast = 0;
  int cmpFired = 0;
  std::vector<double> cmpWhere;  // at most kCompareKept
  // External switch: a move waiting for the DR input to rise.
  bool exWaiting = false, drInput = false;
  int exMode = 0;
  double exValue = 0.0;
};

struct Sdk::MapCfg {
  uint64_t mask = 0;
  int isVector = 1, speedMode = 1;
  double vel = 1000.0, acc = 10000.0, dec = 10000.0;
  // The helix's own speed (IxxHelOnceSetSpeed); the map's until one is set.
  bool helSet = false;
  int helMode = 2;
  double helVel = 0, helAcc = 0, helDec = 0;
};

struct Sdk::ListCfg {
  uint64_t mask = 0;
  bool recording = false;
  bool started = false;
  std::vector<Action> items;
};

inline bool finite(double v) { return std::isfinite(v); }

inline ProfileShape shapeOf(int mode) {
  switch (mode) {
    case 0: return ProfileShape::Constant;
    case 2: return ProfileShape::SCurve;
    default: return ProfileShape::Trapezoidal;
  }
}

// Speed profiles of several axes, set before a group motion starts.
using AxisProfiles = std::vector<std::pair<int, SpeedProfile>>;
inline MotionError setProfiles(MotionEngine& e, const AxisProfiles& profiles) {
  for (const auto& [axis, prof] : profiles) {
    MotionError err = e.setProfile(axis, prof);
    if (err != MotionError::None) return err;
  }
  return MotionError::None;
}

// Copies text into a caller's buffer of size characters, cut and terminated.
int copyText(const char* text, char* buffer, int size);

// One value of an axis's settings or state, after the axis and the output
// pointer are checked.
template <typename T, typename Get>
int Sdk::readAxis(int axis, T* out, Get get) {
  Lock lk = enter();
  if (int rc = checkAxis(axis)) return rc;
  if (out == nullptr) return errorCode(Reason::NullPointer, axis);
  *out = get(axis_[static_cast<std::size_t>(axis)]);
  return 0;
}

}  // namespace pmxsim
