// The link between the simulated SDK (libPmxSDK.so) and its control library
// (libPmxSim.so): the SDK attaches its device here while it is loaded, reads
// the settings, journals its calls and takes injected faults.
#pragma once

#include "AxioraExport.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
  // Forces a digital input on (1) or off (0), or lets it follow its output (-1).
  virtual int forceInput(int channel, int state) = 0;
  // Raises interrupt event bits on an axis (those inside its mask) and sets its error status.
  virtual int raiseInterrupt(int axis, int bits, int errorStatus) = 0;
  // Sets one of the 64 motion-chip register words of an axis.
  virtual int setRegister(int axis, int reg, unsigned value) = 0;
  // Pulses arriving at an axis's PA/PB input (negative: the other way).
  virtual int pulserFeed(int axis, long long pulses) = 0;
  // Compare outputs fired on an axis since its last compare configuration.
  virtual int compareOutputs(int axis, double* where, int max) = 0;
  // The axis's DR switch input (a rise starts a waiting external-switch move).
  virtual int setDrInput(int axis, bool on) = 0;
};

// One installed board: device id and axis count.
struct Board {
  uint16_t id = 0;
  uint16_t axes = 0;
};

inline constexpr int kMaxBoards = 16;
inline constexpr int kMaxAxes = 64;
inline constexpr uint16_t kDefaultBoardId = 0xB240;

struct Settings {
  bool virtualClock = false;
  double fixedStep = 0;
  int axes = 0;               // 0: from the environment
  std::vector<Board> boards;  // empty: from the environment
  // Non-empty: the device list the board-list calls hand out as it is
  // (any count, records as given), whatever the boards are.
  std::vector<uint8_t> rawDeviceList;
};

// The boards of a device load, laid out from axis 0: the test API's list,
// else AXIORA_SIM_PCI_BOARDS ("0xB240:8,0xB220:4"), else (also for a
// malformed value) one 0xB240 board holding `axes` axes. At most 16 boards
// and 64 axes.
AXIORA_EXPORT std::vector<Board> boardList(int axes);
// Parses an AXIORA_SIM_PCI_BOARDS value; empty when malformed.
AXIORA_EXPORT std::vector<Board> parseBoards(const char* text);

AXIORA_EXPORT void attach(Device* device);
AXIORA_EXPORT void detach(Device* device);
AXIORA_EXPORT Settings settings();

AXIORA_EXPORT bool journalOn();
inline constexpr std::size_t kJournalLimit = 100000;  // lines kept; older ones are dropped

// What a call must look at: bit 0 the journal is on, bit 1 a fault is
// queued. The word lives as long as the process; the SDK reads it on every
// call and asks journalOn/takeFault only when a bit is set.
enum ActivityBit : unsigned { kJournalActive = 1u, kFaultQueued = 2u };
AXIORA_EXPORT const std::atomic<unsigned>* activity();
AXIORA_EXPORT void journal(std::string line);

// True (and the code) when a fault is queued for this call. firstArg is
// the call's first argument when it has an integer one (else null).
AXIORA_EXPORT bool takeFault(const char* name, const int* firstArg, int* code);

}  // namespace pmxsim
