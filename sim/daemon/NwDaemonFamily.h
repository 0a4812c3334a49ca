// What the command families of the simulated nodes share: the node
// defaults, the status area's atomic field access and the request/reply views.
#pragma once

#include "NwDaemon.h"

#include <atomic>
#include <cstdint>

namespace nwdaemon {

using axiora::sim::MotionError;

// Networked defaults of a fresh channel.
constexpr double kMaxPps = 655350.0;
constexpr double kDefaultVelocity = 10000.0;
constexpr double kDefaultAccel = 100000.0;
constexpr double kDefaultDecel = 100000.0;
// Largest move in counts we take: the engine's range, well inside doubles.
constexpr double kMaxCounts = double(int64_t{1} << 40);
constexpr int32_t kNodeVersion = 0x0300;

// Readers run while we write: every field goes out as one relaxed atomic store.
template <class T>
inline void put(T& field, T value) {
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}
template <class T>
inline T get(T& field) {
    return std::atomic_ref<T>(field).load(std::memory_order_relaxed);
}

inline int32_t low32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

inline uint8_t nextSync(uint8_t v) { return v >= 255 ? 1 : uint8_t(v + 1); }

inline int32_t fromEngine(MotionError e) {
    switch (e) {
    case MotionError::None: return kRvOk;
    case MotionError::InvalidAxis: return kRvInvalidAxis;
    case MotionError::InvalidArgument: return kRvInvalidArgument;
    case MotionError::ServoOff: return kRvServoOff;
    case MotionError::Alarm: return kRvAlarm;
    case MotionError::Emergency: return kRvEmergency;
    case MotionError::Busy: return kRvBusy;
    case MotionError::LimitActive: return kRvLimit;
    case MotionError::SoftLimit: return kRvSoftLimit;
    case MotionError::Ignored: return kRvOk;
    default: return kRvMotionRefused;
    }
}

// A handler's typed request and reply.
#define NWD_REQ(Stem) auto& q = *static_cast<const nwsdk::Stem##Request*>(request)
#define NWD_REP(Stem) auto& r = *static_cast<nwsdk::Stem##Reply*>(reply)

} // namespace nwdaemon
