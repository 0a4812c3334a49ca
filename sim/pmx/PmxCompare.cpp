// Position compare output of an axis: the comparator checks the chosen
// counter (command, feedback or deviation; the general counter never fires
// here) after every step of the clock. One point: fires each time the
// counter meets the position by the condition (1 either way, 2 counting up,
// 3 counting down, 4 the counter falls below it, 5 rises above it).
// Continuous: the table's positions are met one after another (conditions 1
// to 3); after the last one the compare ends. The table registered by the
// caller is copied at registration.
#include "PmxSdkParts.h"

namespace pmxsim {

namespace {

constexpr std::size_t kCompareKept = 4096;

// Whether the counter going from `from` to `to` meets `at` by the condition.
bool meets(int method, int64_t from, int64_t to, int64_t at) {
  switch (method) {
    case 1: return (from < at && to >= at) || (from > at && to <= at);
    case 2: return from < at && to >= at;
    case 3: return from > at && to <= at;
    case 4: return from >= at && to < at;
    case 5: return from <= at && to > at;
    default: return false;
  }
}

}  // namespace

int Sdk::CmpTrgSetConfig(int Axis, int CmpSource, int CmpMethod) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (CmpSource < 0 || CmpSource > 3 || CmpMethod < 0 || CmpMethod > 5)
    return errorCode(Reason::InvalidArgument, Axis);
  AxisCfg& a = axis_[static_cast<std::size_t>(Axis)];
  a.cmpSource = CmpSource;
  a.cmpMethod = CmpMethod;
  a.cmpFired = 0;
  a.cmpWhere.clear();
  a.cmpLastValid = countOf(Axis, CmpSource, a.cmpLast);
  return 0;
}

int Sdk::CmpTrgGetConfig(int Axis, int* CmpSource, int* CmpMethod) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (!CmpSource || !CmpMethod) return errorCode(Reason::NullPointer, Axis);
  const AxisCfg& a = axis_[static_cast<std::size_t>(Axis)];
  *CmpSource = a.cmpSource;
  *CmpMethod = a.cmpMethod;
  return 0;
}

int Sdk::CmpTrgSetOneData(int Axis, double CmpData) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  bool ok = false;
  const int64_t at = toPulses(Axis, CmpData, ok);
  if (!ok) return errorCode(Reason::InvalidArgument, Axis);
  AxisCfg& a = axis_[static_cast<std::size_t>(Axis)];
  a.cmpOne = at;
  a.cmpOneSet = true;
  a.cmpCont = false;
  return 0;
}

int Sdk::CmpTrgGetCurData(int Axis, double* CmpData) {
  return readAxis(Axis, CmpData, [&](const AxisCfg& a) {
    const int64_t at = a.cmpCont && a.cmpNext < a.cmpTable.size() ? a.cmpTable[a.cmpNext] : a.cmpOne;
    return static_cast<double>(at) / a.unitDist;
  });
}

int Sdk::CmpTrgContRegTable(int Axis, const double* DataList, int NumData) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (NumData < 1 || NumData > (1 << 20)) return errorCode(Reason::InvalidArgument, Axis);
  if (DataList == nullptr) return errorCode(Reason::NullPointer, Axis);
  std::vector<int64_t> table;
  table.reserve(static_cast<std::size_t>(NumData));
  for (int i = 0; i < NumData; ++i) {
    bool ok = false;
    table.push_back(toPulses(Axis, DataList[i], ok));
    if (!ok) return errorCode(Reason::InvalidArgument, Axis);
  }
  AxisCfg& a = axis_[static_cast<std::size_t>(Axis)];
  a.cmpTable = std::move(table);
  a.cmpNext = 0;
  a.cmpCont = false;
  return 0;
}

int Sdk::CmpTrgContBuildTable(int Axis, double StartData, double Interval, int NumData) {
  if (NumData < 1 || NumData > (1 << 20)) {
    Lock lk = enter();
    if (int rc = checkAxis(Axis)) return rc;
    return errorCode(Reason::InvalidArgument, Axis);
  }
  std::vector<double> data(static_cast<std::size_t>(NumData));
  for (int i = 0; i < NumData; ++i) data[static_cast<std::size_t>(i)] = StartData + Interval * i;
  return CmpTrgContRegTable(Axis, data.data(), NumData);
}

int Sdk::CmpTrgContStart(int Axis) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  AxisCfg& a = axis_[static_cast<std::size_t>(Axis)];
  if (a.cmpTable.empty()) return errorCode(Reason::InvalidArgument, Axis);
  a.cmpNext = 0;
  a.cmpCont = true;
  a.cmpOneSet = false;
  a.cmpLastValid = countOf(Axis, a.cmpSource, a.cmpLast);
  return 0;
}

int Sdk::CmpTrgContStop(int Axis) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  axis_[static_cast<std::size_t>(Axis)].cmpCont = false;
  return 0;
}

int Sdk::CmpTrgContIsActive(int Axis, int* IsActive) {
  return readAxis(Axis, IsActive, [&](const AxisCfg& a) { return a.cmpCont ? 1 : 0; });
}

void Sdk::checkComparators() {
  for (int ax = 0; ax < static_cast<int>(axis_.size()); ++ax) {
    AxisCfg& a = axis_[static_cast<std::size_t>(ax)];
    if (a.cmpMethod == 0 || (!a.cmpCont && !a.cmpOneSet)) continue;
    int64_t now = 0;
    if (!countOf(ax, a.cmpSource, now)) continue;
    const int64_t from = a.cmpLastValid ? a.cmpLast : now;
    a.cmpLast = now;
    a.cmpLastValid = true;
    auto fire = [&](int64_t at) {
      ++a.cmpFired;
      raise(ax, kEventCompare);
      if (a.cmpWhere.size() < kCompareKept) a.cmpWhere.push_back(static_cast<double>(at) / a.unitDist);
    };
    if (a.cmpCont) {
      // A long step may pass several positions of the table.
      while (a.cmpNext < a.cmpTable.size() && a.cmpMethod <= 3 &&
             meets(a.cmpMethod, from, now, a.cmpTable[a.cmpNext]))
        fire(a.cmpTable[a.cmpNext++]);
      if (a.cmpNext >= a.cmpTable.size()) a.cmpCont = false;
    } else if (meets(a.cmpMethod, from, now, a.cmpOne)) {
      fire(a.cmpOne);
    }
  }
}

int Sdk::compareOutputs(int axis, double* where, int max) {
  Lock lk = enter();
  if (!loaded_ || checkAxis(axis) != 0) return -1;
  const AxisCfg& a = axis_[static_cast<std::size_t>(axis)];
  if (where != nullptr)
    for (int i = 0; i < max && static_cast<std::size_t>(i) < a.cmpWhere.size(); ++i)
      where[i] = a.cmpWhere[static_cast<std::size_t>(i)];
  return a.cmpFired;
}

}  // namespace pmxsim
