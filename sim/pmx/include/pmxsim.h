// Test and diagnostics API of the simulated PCI board SDK (libPmxSim.so, the
// library beside libPmxSDK.so that holds the simulation's settings, journal
// and fault injection). Production code never calls it.
//
// Settings made here outlive a load of libPmxSDK.so; the SDK reads them at
// its device load. Calls that act on the running simulation (advance, alarm,
// limit, latch) need a loaded SDK with its device loaded and return -1
// otherwise.
#pragma once

#include "AxioraExport.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Clock. Virtual: time moves only by pmxsimAdvance, plus fixedStepSeconds
 * on every SDK call (so waiting calls end without sleeping; a wait with no
 * fixed step moves 1 ms per poll). Steady (the default): real time. */
AXIORA_EXPORT void pmxsimUseVirtualClock(double fixedStepSeconds);
AXIORA_EXPORT void pmxsimUseSteadyClock(void);
AXIORA_EXPORT int pmxsimAdvance(double seconds);
AXIORA_EXPORT double pmxsimTime(void);

/* Axes of the next device load: 1..64, or 0 for AXIORA_SIM_PCI_AXES
 * (default 8). */
AXIORA_EXPORT void pmxsimSetAxisCount(int axes);

/* Boards of the next device load: count entries of device id and axis
 * count, laid out from axis 0 (their axes are the device's axes). Entries
 * after the 16th, or beyond 64 axes in all, are dropped; count 0 (or a null
 * list) goes back to AXIORA_SIM_PCI_BOARDS, or one 0xB240 board. */
AXIORA_EXPORT void pmxsimSetBoards(const int* deviceIds, const int* axisCounts, int count);

/* A device list (the SDK's 324-byte list, copied as given, count and all)
 * that pmxAdvEnumMotDevices and pmxAdvGetMotDevMap hand out from now on in
 * place of the boards; null goes back to the boards. */
AXIORA_EXPORT void pmxsimSetRawDeviceList(const void* list);

/* Journal of the calls the SDK received, one line each, such as
 * "pmxSxMoveStart(0,1000)". Arrays print their entries, "{0,1}" (at most 64,
 * then "..."), texts in quotes (cut at 128 bytes), other pointers "ptr", null
 * pointers "null". Off until enabled (and after pmxsimReset); keeps the newest
 * 100,000 lines, counting the ones it drops. Clearing resets that count. */
AXIORA_EXPORT void pmxsimJournalEnable(int on);
AXIORA_EXPORT void pmxsimJournalClear(void);
AXIORA_EXPORT int pmxsimJournalCount(void);
AXIORA_EXPORT long long pmxsimJournalDropped(void);
/* Copies line index into buf (cut to size-1 characters, terminated); its
 * full length, or -1 for no such line or a bad buffer. */
AXIORA_EXPORT int pmxsimJournalLine(int index, char* buf, int size);
/* Number of journal lines that start with prefix. */
AXIORA_EXPORT int pmxsimJournalCountOf(const char* prefix);

/* Faults. The next call of the named function (any function when name is
 * null) returns code without doing anything; it is journalled. */
AXIORA_EXPORT void pmxsimFailNext(const char* name, int code);
/* Every call of the named function (any function when name is null) whose
 * first argument is axis (any call when axis is negative) returns code
 * without doing anything, until pmxsimClearFaults. The code becomes the
 * last error, as a real failure's would. */
AXIORA_EXPORT void pmxsimFailCall(const char* name, int axis, int code);
AXIORA_EXPORT void pmxsimClearFaults(void);
AXIORA_EXPORT int pmxsimSetAlarm(int axis, int on);
AXIORA_EXPORT int pmxsimSetLimit(int axis, int plusSide, int active);
/* Catches the axis's command, feedback and deviation counts and its speed
 * into the four latch counters. */
AXIORA_EXPORT int pmxsimLatch(int axis);
/* Digital input channel forced on (1) or off (0); -1 lets it follow its
 * output again (inputs loop the outputs back otherwise). */
AXIORA_EXPORT int pmxsimForceInput(int channel, int state);
/* Interrupt event bits 0..18 raised on an axis: those inside its mask make
 * one interrupt (one handler call while delivery is on); its error status
 * (pmxIntReadErrorStatus) becomes errorStatus either way. */
AXIORA_EXPORT int pmxsimRaiseInterrupt(int axis, int bits, int errorStatus);
/* Register word reg (0..63) of an axis as pmxAdvReadRegister gives it;
 * numbers 13..15, 55..59 and 62 are no register. */
AXIORA_EXPORT int pmxsimSetRegister(int axis, int reg, unsigned value);
/* Pulses fed to the axis's manual-pulse-generator input: while a pulser
 * move runs they move the axis by pulses x gain / divide (negated when the
 * input is inverted); otherwise nothing moves. */
AXIORA_EXPORT int pmxsimPulserFeed(int axis, long long pulses);
/* Position-compare outputs the axis fired since its last CmpTrgSetConfig:
 * returns how many (-1 without a loaded device) and copies the first max
 * counter values where they fired (user units) into where (may be null).
 * At most 4096 places are kept; the count goes on. */
AXIORA_EXPORT int pmxsimCompareOutputs(int axis, double* where, int max);
/* The axis's DR switch input: an external-switch move waits in motion
 * state 1 ("Wait DR", not done) until the input rises, then moves. */
AXIORA_EXPORT int pmxsimSetDrInput(int axis, int on);

/* Settings back to their defaults, journal cleared, faults dropped. */
AXIORA_EXPORT void pmxsimReset(void);

#ifdef __cplusplus
}  /* extern "C" */
#endif
