#pragma once
// The process's one status poller: a periodic timer whose passes read every
// axis of the bound platform into AxisStatusSnapshot through the library
// selector, with a pause after each pass.
#include "AxisStatusSnapshot.h"
#include "PollHoldOff.h"
#include "ProcessValues.h"

#include <atomic>
#include <cstdint>
#include <tuple>
#include <type_traits>

// 1 while a poller runs.
extern std::atomic<int> StatusPollerStarted;

// Pause after each pass.
inline constexpr unsigned PollPauseMs = 16;

// One pass over the axes of the bound platform, through the real library classes.
void PollAxisStatus();

// The timer's callback: one pass, then the pause. user is unused.
void StatusPollerProc(unsigned timerId, unsigned msg, std::uintptr_t user, std::uintptr_t r1, std::uintptr_t r2);

// Starts the periodic timer (delay below 1 becomes 1, resolution below 0
// becomes 0) and returns its id, 0 when none could be had.
int StartStatusPoller(int delayMs, int resolutionMs, std::uintptr_t user);
// Stops the timer of that id and returns once its running pass has ended;
// no pass follows. 0 or a negative id does nothing.
void StopStatusPoller(int timerId);

namespace pollerdetail {

template <class F>
struct LastParam;
template <class R, class... P>
struct LastParam<R (*)(P...)> {
    using type = std::remove_pointer_t<std::tuple_element_t<sizeof...(P) - 1, std::tuple<P...>>>;
};

// Calls f(args..., &v) with v of the type the function writes, starting from
// the array's current value, and stores the result with one store: a read that
// fails leaves the value as the library left it.
template <class F, class T, class... A>
void readInto(F f, std::atomic<T>& slot, A... args) {
    typename LastParam<F>::type v = static_cast<typename LastParam<F>::type>(slot.load(std::memory_order_relaxed));
    f(args..., &v);
    slot.store(static_cast<T>(v), std::memory_order_relaxed);
}

template <class F, class V, class... A>
V readValue(F f, V init, A... args) {
    typename LastParam<F>::type v = static_cast<typename LastParam<F>::type>(init);
    f(args..., &v);
    return static_cast<V>(v);
}

} // namespace pollerdetail

// One pass through the library classes Base (cm family), Cx (x) and Cc (c),
// whose forwarders are static. Tests pass stand-ins with the same names.
template <class Base, class Cx, class Cc>
void PollAxisStatusWith() {
    using pollerdetail::readInto;
    using pollerdetail::readValue;
    // The cm family serves PCI and NWIO; without it those passes read nothing.
    constexpr bool HasCm = requires { &Base::cmStReadMotionState; };
    auto& s = AxisStatusSnapshot;
    PollBusy.store(1, std::memory_order_seq_cst);
    if (PollStopRequest.load(std::memory_order_seq_cst)) {
        PollBusy.store(0, std::memory_order_release);
        return;
    }
    // AxisCount is read anew before every axis; no table holds more than 64.
    for (int i = 0; i < AxisCount.load(std::memory_order_relaxed) && i < MaxAxes; ++i) {
        const int platform = DevicePlatform.load(std::memory_order_relaxed);
        if (platform == 0 || platform == 1) {
            if constexpr (HasCm) {
                readInto(&Base::cmStReadMotionState, s.MotionState[i], i);
                readInto(&Base::cmStReadMioStatuses, s.MioStatus[i], i);
            }
        } else if (platform == 2 || platform == 3) {
            int mode = platform == 2 ? readValue(&Cx::xStGetMotionMode, -1, i)
                                     : readValue(&Cc::cStGetMotionMode, -1, i);
            int state = 0;
            if (mode == 4)
                state = platform == 2 ? readValue(&Cx::xStSxReadMotionState, -1, i)
                                      : readValue(&Cc::cStSxReadMotionState, -1, i);
            else if (mode >= 0 && mode <= 3)
                state = platform == 2 ? readValue(&Cx::xStIxReadMotionState, -1, mode)
                                      : readValue(&Cc::cStIxReadMotionState, -1, mode);
            s.MotionState[i].store(state, std::memory_order_relaxed);
            if (platform == 2)
                readInto(&Cx::xStReadMioStatuses, s.MioStatus[i], i);
            else
                readInto(&Cc::cStReadMioStatuses, s.MioStatus[i], i);
        } else {
            continue;
        }

        const bool device = platform >= 2;
        const int alarm = device ? 0 : (s.MioStatus[i].load(std::memory_order_relaxed) & 2);
        s.Alarm[i].store(alarm, std::memory_order_relaxed);
        const bool ready = s.MotionState[i].load(std::memory_order_relaxed) <= 0 &&
                           AxisInUse[i].load(std::memory_order_relaxed) == 0 && alarm == 0;
        s.Ready[i].store(ready ? 1 : 0, std::memory_order_relaxed);

        switch (platform) {
        case 0:
        case 1:
            if constexpr (HasCm) {
                readInto(&Base::cmStPosition_Get, s.CmdPos[i], i, 0);
                readInto(&Base::cmStPosition_Get, s.FeedPos[i], i, 1);
                readInto(&Base::cmStSpeed_Get, s.CmdSpeed[i], i, 0);
                readInto(&Base::cmStSpeed_Get, s.FeedSpeed[i], i, 1);
            }
            break;
        case 2:
            readInto(&Cx::xStGetPosition, s.CmdPos[i], i, 0);
            readInto(&Cx::xStGetPosition, s.FeedPos[i], i, 1);
            readInto(&Cx::xStGetSpeed, s.CmdSpeed[i], i, 0);
            readInto(&Cx::xStGetSpeed, s.FeedSpeed[i], i, 1);
            break;
        default:
            readInto(&Cc::cStGetPosition, s.CmdPos[i], i, 0);
            readInto(&Cc::cStGetPosition, s.FeedPos[i], i, 1);
            readInto(&Cc::cStGetSpeed, s.CmdSpeed[i], i, 0);
            readInto(&Cc::cStGetSpeed, s.FeedSpeed[i], i, 1);
            break;
        }

        switch (platform) {
        case 0:
            if constexpr (HasCm) readInto(&Base::cmGnServoOn_Get, s.ServoOn[i], i);
            break;
        case 1: s.ServoOn[i].store((s.MioStatus[i].load(std::memory_order_relaxed) >> 16) & 1, std::memory_order_relaxed); break;
        case 2: readInto(&Cx::xGnGetServoOn, s.ServoOn[i], i); break;
        default: readInto(&Cc::cGnGetServoOn, s.ServoOn[i], i); break;
        }

        if constexpr (HasCm) {
            if (platform == 0)
                for (int k = 0; k < 4; ++k) readInto(&Base::cmLtcReadLatch, s.Latch[k][i], i, k);
        }
    }
    PollPassCount.fetch_add(1, std::memory_order_relaxed);
    PollBusy.store(0, std::memory_order_release);
}
