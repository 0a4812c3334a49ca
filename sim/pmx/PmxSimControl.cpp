/*
 * Holds the process-wide test controls of the simulated SDK: clock and board settings, a bounded
 * journal of calls, and a queue of injected faults. It also holds a pointer to the one attached
 * device, to which the extern "C" entry points forward hardware-like events. The SDK attaches its
 * Device while loaded and detaches it again; control calls reach it through withDevice under the
 * device lock and return -1 when none is attached. Settings, journal and faults sit under a
 * separate state lock that is never held while the device lock is taken. An atomic activity word
 * mirrors whether the journal is on or a fault is queued, so per-call checks can skip locking.
 */
#include "PmxSimControl.h"

#include "pmxsim.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pmxsim {
namespace {

// Two locks, never nested: the device lock guards the attached device while
// a control call runs on it; the state lock guards settings, journal and
// faults and is a leaf (the SDK journals under its own lock).
std::mutex g_deviceMutex;
// Set by attach and cleared by detach. It is read only under g_deviceMutex, so a device cannot be
// detached while a control call is running on it.
Device* g_device = nullptr;

// One injected failure: takeFault hands code to the next call whose name matches, or to any call
// when name is empty.
struct Fault {
  std::string name;  // empty: any call
  int code = 0;
  bool sticky = false;  // stays until cleared
  int axis = -1;        // sticky: the first argument it takes, -1 any
};

// Reached only through state(); every non-atomic member is touched under mutex.
struct State {
  std::mutex mutex;
  Settings settings;
  std::atomic<bool> journalOn{false};
  std::atomic<int> faultCount{0};  // lets calls skip the lock when nothing is queued
  // Bits of ActivityBit, rewritten by refreshActivity after each change to journalOn or
  // faultCount.
  std::atomic<unsigned> activity{0};
  std::deque<std::string> journal;
  // Lines discarded to keep the journal within kJournalLimit since the last clear or reset.
  long long dropped = 0;
  std::deque<Fault> faults;
};

State& state() {
  static State* s = new State;  // lives as long as the process: the SDK may journal during its unload
  return *s;
}

// Called with the state lock held after journal or fault changes.
void refreshActivity(State& s) {
  // Recomputed from both flags rather than toggled, so the word matches both after each change.
  // The release store publishes it to readers that take no lock.
  unsigned a = 0;
  if (s.journalOn.load(std::memory_order_relaxed)) a |= kJournalActive;
  if (s.faultCount.load(std::memory_order_relaxed) > 0) a |= kFaultQueued;
  s.activity.store(a, std::memory_order_release);
}

// Runs f on the attached device under the device lock and returns its result. When nothing is
// attached it returns -1 without calling f.
template <typename F>
int withDevice(F f) {
  std::lock_guard lk(g_deviceMutex);
  if (g_device == nullptr) return -1;
  return f(*g_device);
}

}  // namespace

void attach(Device* device) {
  std::lock_guard lk(g_deviceMutex);
  g_device = device;
}

// Clears the pointer only if it still names this device, so a late detach of an old device leaves
// a newer one attached.
void detach(Device* device) {
  std::lock_guard lk(g_deviceMutex);
  if (g_device == device) g_device = nullptr;
}

Settings settings() {
  auto& s = state();
  std::lock_guard lk(s.mutex);
  return s.settings;
}

bool journalOn() { return state().journalOn.load(std::memory_order_relaxed); }

const std::atomic<unsigned>* activity() { return &state().activity; }

// Appends only while the journal is on. At kJournalLimit lines the oldest is dropped and counted,
// so the newest 100000 are kept.
void journal(std::string line) {
  auto& s = state();
  std::lock_guard lk(s.mutex);
  if (!s.journalOn.load(std::memory_order_relaxed)) return;
  if (s.journal.size() >= kJournalLimit) {
    s.journal.pop_front();
    ++s.dropped;
  }
  s.journal.push_back(std::move(line));
}

// Checked without the lock first: with no fault queued, a call costs one atomic load. Faults are
// tried in queue order and the first match wins.
bool takeFault(const char* name, const int* firstArg, int* code) {
  auto& s = state();
  if (s.faultCount.load(std::memory_order_acquire) == 0) return false;
  std::lock_guard lk(s.mutex);
  for (auto it = s.faults.begin(); it != s.faults.end(); ++it) {
    if (it->name.empty() || it->name == name) {
      if (it->sticky) {
        // A sticky fault bound to an axis applies only when the call's first argument equals it.
        // Calls without an integer first argument never match it, and the search moves on to later
        // faults.
        if (it->axis >= 0 && (firstArg == nullptr || *firstArg != it->axis)) continue;
        *code = it->code;
        return true;
      }
      *code = it->code;
      // A one-shot fault is used up here; sticky ones stay until pmxsimClearFaults or pmxsimReset.
      s.faults.erase(it);
      s.faultCount.fetch_sub(1, std::memory_order_release);
      refreshActivity(s);
      return true;
    }
  }
  return false;
}

// All or nothing: any malformed entry returns an empty list, which boardList treats as unset.
std::vector<Board> parseBoards(const char* text) {
  std::vector<Board> out;
  if (text == nullptr || *text == '\0') return out;
  int total = 0;
  const char* p = text;
  for (;;) {
    char* end = nullptr;
    errno = 0;
    // Base 0 reads the id as hex with 0x, octal with a leading 0, or decimal: "0xB240:8,0xB220:4"
    // gives two boards with 8 and 4 axes.
    const unsigned long id = std::strtoul(p, &end, 0);
    if (end == p || errno != 0 || *end != ':' || id == 0 || id > 0xFFFF) return {};
    p = end + 1;
    const long axes = std::strtol(p, &end, 10);
    // Axis counts are decimal only, 1 to kMaxAxes each.
    if (end == p || errno != 0 || axes < 1 || axes > kMaxAxes) return {};
    total += static_cast<int>(axes);
    // The running total across boards is capped as well: "1:40,2:30" fails at the second entry
    // because 70 exceeds 64.
    if (total > kMaxAxes || out.size() >= static_cast<std::size_t>(kMaxBoards)) return {};
    out.push_back({static_cast<uint16_t>(id), static_cast<uint16_t>(axes)});
    p = end;
    if (*p == '\0') return out;
    // Anything but a comma after a count fails. A trailing comma fails too, since the next strtoul
    // then reads nothing.
    if (*p != ',') return {};
    ++p;
  }
}

// Precedence is the boards set through pmxsimSetBoards, then the environment, then one default
// board holding axes axes. The environment is read again on every call.
std::vector<Board> boardList(int axes) {
  std::vector<Board> boards = settings().boards;
  if (boards.empty()) boards = parseBoards(std::getenv("AXIORA_SIM_PCI_BOARDS"));
  if (boards.empty()) boards.push_back({kDefaultBoardId, static_cast<uint16_t>(axes)});
  return boards;
}

}  // namespace pmxsim

using pmxsim::state;

extern "C" {

// A non-positive step becomes 0. The state lock is released before the device is told, so the two
// locks are never nested.
void pmxsimUseVirtualClock(double fixedStepSeconds) {
  {
    auto& s = state();
    std::lock_guard lk(s.mutex);
    s.settings.virtualClock = true;
    s.settings.fixedStep = fixedStepSeconds > 0 ? fixedStepSeconds : 0;
  }
  pmxsim::withDevice([](pmxsim::Device& d) { d.clockChanged(); return 0; });
}

void pmxsimUseSteadyClock(void) {
  {
    auto& s = state();
    std::lock_guard lk(s.mutex);
    s.settings.virtualClock = false;
    s.settings.fixedStep = 0;
  }
  pmxsim::withDevice([](pmxsim::Device& d) { d.clockChanged(); return 0; });
}

// Returns -1 when no device is attached; otherwise the device's own result.
int pmxsimAdvance(double seconds) {
  return pmxsim::withDevice([&](pmxsim::Device& d) { return d.advance(seconds); });
}

// Stays 0 when no device is attached.
double pmxsimTime(void) {
  double t = 0;
  pmxsim::withDevice([&](pmxsim::Device& d) {
    t = d.time();
    return 0;
  });
  return t;
}

// Out-of-range counts store 0, which Settings reads as taking the count from the environment.
void pmxsimSetAxisCount(int axes) {
  auto& s = state();
  std::lock_guard lk(s.mutex);
  s.settings.axes = (axes >= 1 && axes <= 64) ? axes : 0;
}

// Stops at the first count below 1, or the first that would push the total past kMaxAxes, and
// keeps the boards before it; at most kMaxBoards entries are read. Ids keep their low 16 bits.
// Null arrays store an empty list, so boardList falls back to the environment.
void pmxsimSetBoards(const int* deviceIds, const int* axisCounts, int count) {
  std::vector<pmxsim::Board> boards;
  int total = 0;
  for (int i = 0; deviceIds != nullptr && axisCounts != nullptr && i < count && i < pmxsim::kMaxBoards; ++i) {
    const int axes = axisCounts[i];
    if (axes < 1 || total + axes > pmxsim::kMaxAxes) break;
    total += axes;
    boards.push_back({static_cast<uint16_t>(deviceIds[i]), static_cast<uint16_t>(axes)});
  }
  auto& s = state();
  std::lock_guard lk(s.mutex);
  s.settings.boards = std::move(boards);
}

// The caller's buffer must hold the full 324 bytes copied; null empties the copy.
void pmxsimSetRawDeviceList(const void* list) {
  std::vector<uint8_t> bytes;
  if (list != nullptr) {
    const auto* b = static_cast<const uint8_t*>(list);
    bytes.assign(b, b + 4 + 16 * 20);  // PmxDeviceList
  }
  auto& s = state();
  std::lock_guard lk(s.mutex);
  s.settings.rawDeviceList = std::move(bytes);
}

// Turning the journal off keeps the lines already taken; only new ones are refused.
void pmxsimJournalEnable(int on) {
  auto& s = state();
  std::lock_guard lk(s.mutex);
  s.journalOn.store(on != 0);
  refreshActivity(s);
}

void pmxsimJournalClear(void) {
  auto& s = state();
  std::lock_guard lk(s.mutex);
  s.journal.clear();
  s.dropped = 0;
}

int pmxsimJournalCount(void) {
  auto& s = state();
  std::lock_guard lk(s.mutex);
  return static_cast<int>(s.journal.size());
}

long long pmxsimJournalDropped(void) {
  auto& s = state();
  std::lock_guard lk(s.mutex);
  return s.dropped;
}

// Returns the line's full length, not the bytes copied. A 10-character line read with size 4
// copies 3 characters plus the terminator and returns 10, so a result of size or more means the
// text was cut. Returns -1 for a bad buffer or index.
int pmxsimJournalLine(int index, char* buf, int size) {
  if (buf == nullptr || size < 1) return -1;
  auto& s = state();
  std::lock_guard lk(s.mutex);
  if (index < 0 || static_cast<std::size_t>(index) >= s.journal.size()) return -1;
  const std::string& line = s.journal[static_cast<std::size_t>(index)];
  const std::size_t n = std::min(line.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buf, line.data(), n);
  buf[n] = '\0';
  return static_cast<int>(line.size());
}

// Counts lines that start with prefix; an empty prefix counts every line.
int pmxsimJournalCountOf(const char* prefix) {
  if (prefix == nullptr) return 0;
  auto& s = state();
  std::lock_guard lk(s.mutex);
  int n = 0;
  for (const auto& line : s.journal)
    if (line.rfind(prefix, 0) == 0) ++n;
  return n;
}

void pmxsimFailNext(const char* name, int code) {
  auto& s = state();
  std::lock_guard lk(s.mutex);
  s.faults.push_back({name ? std::string(name) : std::string(), code});
  s.faultCount.fetch_add(1, std::memory_order_release);
  refreshActivity(s);
}

// Stays queued until cleared. Any negative axis is stored as -1, which matches calls on every
// axis.
void pmxsimFailCall(const char* name, int axis, int code) {
  auto& s = state();
  std::lock_guard lk(s.mutex);
  s.faults.push_back({name ? std::string(name) : std::string(), code, true, axis < 0 ? -1 : axis});
  s.faultCount.fetch_add(1, std::memory_order_release);
  refreshActivity(s);
}

void pmxsimClearFaults(void) {
  auto& s = state();
  std::lock_guard lk(s.mutex);
  s.faults.clear();
  s.faultCount.store(0);
  refreshActivity(s);
}

int pmxsimSetAlarm(int axis, int on) {
  return pmxsim::withDevice([&](pmxsim::Device& d) { return d.setAlarm(axis, on != 0); });
}

int pmxsimForceInput(int channel, int state) {
  return pmxsim::withDevice([&](pmxsim::Device& d) { return d.forceInput(channel, state); });
}

int pmxsimPulserFeed(int axis, long long pulses) {
  return pmxsim::withDevice([&](pmxsim::Device& d) { return d.pulserFeed(axis, pulses); });
}

int pmxsimRaiseInterrupt(int axis, int bits, int errorStatus) {
  return pmxsim::withDevice([&](pmxsim::Device& d) { return d.raiseInterrupt(axis, bits, errorStatus); });
}

int pmxsimCompareOutputs(int axis, double* where, int max) {
  return pmxsim::withDevice([&](pmxsim::Device& d) { return d.compareOutputs(axis, where, max); });
}

int pmxsimSetDrInput(int axis, int on) {
  return pmxsim::withDevice([&](pmxsim::Device& d) { return d.setDrInput(axis, on != 0); });
}

int pmxsimSetRegister(int axis, int reg, unsigned value) {
  return pmxsim::withDevice([&](pmxsim::Device& d) { return d.setRegister(axis, reg, value); });
}

int pmxsimSetLimit(int axis, int plusSide, int active) {
  return pmxsim::withDevice(
      [&](pmxsim::Device& d) { return d.setLimit(axis, plusSide != 0, active != 0); });
}

int pmxsimLatch(int axis) {
  return pmxsim::withDevice([&](pmxsim::Device& d) { return d.latch(axis); });
}

// Restores default settings, turns the journal off and empties both journal and faults. Only then
// is the device told, so it picks up the default clock.
void pmxsimReset(void) {
  {
    auto& s = state();
    std::lock_guard lk(s.mutex);
    s.settings = {};
    s.journalOn.store(false);
    s.journal.clear();
    s.dropped = 0;
    s.faults.clear();
    s.faultCount.store(0);
    refreshActivity(s);
  }
  pmxsim::withDevice([](pmxsim::Device& d) { d.clockChanged(); return 0; });
}

}  // extern "C"
