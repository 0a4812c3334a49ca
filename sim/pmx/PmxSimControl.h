// The link between the simulated SDK (libPmxSDK.so) and its control library
// (libPmxSim.so): the SDK attaches its device here while it is loaded, reads
// the settings, journals its calls and takes injected faults.
#pragma once

#include "AxioraExport.h"

#include <atomic>
#include <string>

namespace pmxsim {

// What the control library can ask of a loaded SDK. Every method takes the
// SDK's own lock; none is called with a control lock held except attach
// bookkeeping, which never calls back.
class Device {
 public:
  virtual ~Device() = default;
  virtual int advance(double seconds) = 0;
  virtual double time() = 0;
  virtual void clockChanged() = 0;
  virtual int setAlarm(int axis, bool on) = 0;
  virtual int setLimit(int axis, bool plusSide, bool active) = 0;
  virtual int latch(int axis) = 0;
};

struct Settings {
  bool virtualClock = false;
  double fixedStep = 0;
  int axes = 0;  // 0: from the environment
};

AXIORA_EXPORT void attach(Device* device);
AXIORA_EXPORT void detach(Device* device);
AXIORA_EXPORT Settings settings();

AXIORA_EXPORT bool journalOn();

// What a call must look at: bit 0 the journal is on, bit 1 a fault is
// queued. The word lives as long as the process; the SDK reads it on every
// call and asks journalOn/takeFault only when a bit is set.
enum ActivityBit : unsigned { kJournalActive = 1u, kFaultQueued = 2u };
AXIORA_EXPORT const std::atomic<unsigned>* activity();
AXIORA_EXPORT void journal(std::string line);

// True (and the code) when a fault is queued for this call.
AXIORA_EXPORT bool takeFault(const char* name, int* code);

}  // namespace pmxsim
