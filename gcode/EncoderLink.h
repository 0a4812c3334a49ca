/*
 * Declares the encoder link a Runner owns: framed serial exchanges with servo amplifiers, origins
 * and count scales for eight axes, and a worker thread. Callers pass requests through the atomic
 * state and masks under requestLock_. Origins, monitors and scales are plain arrays that both the
 * thread and callers read and write.
 */
#pragma once
// The servo-amplifier encoder link on COM1: ENQ/EOT handshake, counted
// reply with checksum, ACK/NAK; per-axis origins in Sys_AbsEnc.ini, origin
// capture and position restore, and the thread that watches alarms and servos.
#include "SerialPort.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace kadrun {

class Runner;

class EncoderLink {
public:
    explicit EncoderLink(Runner& r) : r_(r) {}
    // Stops and joins the thread, so it never outlives the link.
    ~EncoderLink() { StopEncoderThread(); }

    bool OpenServoLink(int port);
    int CloseServoLink();
    // request: N, station, command, N data bytes (the checksum is appended);
    // reply: at least 259 bytes.
    bool ServoTransact(int port, const uint8_t* request, uint8_t* reply);
    bool ServoReadLong(int port, int station, int32_t* value);
    bool ServoReadByte(int port, int station, int32_t* value);
    bool ServoReadAbsolute(int port, int station, int32_t* singleTurn, int32_t* multiTurn);
    bool ServoPrepareOrigin(int port, int station);

    void ResetEncoderLink();
    void StartEncoderThread();
    void StopEncoderThread();
    int RequestOriginCapture(uint32_t mask);
    void RequestPositionRestore(uint32_t mask);
    bool EncoderLinkReady() const { return true; }
    bool CaptureOrigin(int axis);
    bool RestorePosition(int axis, bool reverse);
    bool StoreOrigins();
    bool LoadOrigins();
    void WatchAlarmRecovery();
    void WatchServoOn();

    struct Origin {
        int32_t single = 0, multi = 0;
        bool valid = false;
    };
    // Out-of-range axes give a default Origin, which is invalid.
    Origin OriginOf(int axis) const { return axis >= 0 && axis < 8 ? origin_[axis] : Origin{}; }
    // which & 1 selects the command scale (0) or the feedback scale (1).
    int32_t CountsPerRev(int axis, int which) const { return axis >= 0 && axis < 8 ? countsPerRev_[axis][which & 1] : 0; }
    void SetCountsPerRev(int axis, int32_t command, int32_t feedback) {
        if (axis >= 0 && axis < 8) {
            countsPerRev_[axis][0] = command;
            countsPerRev_[axis][1] = feedback;
        }
    }
    bool Restored(int axis) const { return axis >= 0 && axis < 8 && alarm_[axis].restored; }
    void SetRestored(int axis, bool on) {
        if (axis >= 0 && axis < 8)
            alarm_[axis].restored = on;
    }
    int RequestState() const { return requestState_.load(); }
    uint32_t CaptureMask() const { return captureMask_.load(); }
    uint32_t RestoreMask() const { return restoreMask_.load(); }
    int32_t AbsEncSupport() const { return absEncSupport_; }
    bool ThreadAlive() const { return alive_.load(); }
    std::string AbsEncFilePath() const;
    const SerialPort& Port_ForTest() const { return port_; }

private:
    void ThreadLoop();
    bool Stopping() const { return stop_.load(); }

    // restored is cleared by an alarm. waiting is set while an alarm-free period is being timed
    // from start, in NowMs milliseconds.
    struct Monitor {
        bool restored = false, waiting = false;
        uint32_t start = 0;
    };
    // synced is set once the positions were copied after servo-on; waiting and start time a
    // servo-on period.
    struct ServoMonitor {
        bool synced = false, waiting = false;
        uint32_t start = 0;
    };

    Runner& r_;
    SerialPort port_;
    // [axis][0] scales device target 0 and [axis][1] target 1, as RestorePosition writes them.
    int32_t countsPerRev_[8][2] = {};
    Origin origin_[8];
    Monitor alarm_[8];
    ServoMonitor servo_[8];
    // 0 means watching, 1 a pending origin capture, 2 a pending position restore.
    std::atomic<int> requestState_{0};
    std::atomic<uint32_t> captureMask_{0}, restoreMask_{0};
    std::mutex requestLock_;
    std::atomic<bool> alive_{false}, stop_{false};
    // ThreadLoop returns at once while this is 0; only LoadOrigins sets it.
    int32_t absEncSupport_ = 0;
    std::thread thread_;
};

} // namespace kadrun
