/*
 * Talks to servo amplifiers over a serial port and uses their absolute-encoder readings to set
 * device counts. ServoTransact runs one framed exchange per call and opens and closes the port
 * around it. The read helpers send three-byte requests and take fields out of the reply. A
 * background thread runs a pending origin capture or position restore for each axis in a mask.
 * With nothing pending, it watches each axis for alarm recovery and servo-on, and restores or
 * resynchronises the position once the new state has held for two seconds. Origins are stored in
 * and loaded from an INI file in the system configuration directory, and each device call here is
 * made under a lock on the Runner.
 */
#include "EncoderLink.h"

#include "DevMioStatus.h"
#include "Ini.h"
#include "RunClock.h"
#include "RunConvert.h"
#include "Runner.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace kadrun {
namespace {

// ASCII control bytes of the handshake: ENQ and EOT open an exchange in each direction, and ACK or
// NAK answers a frame.
constexpr uint8_t kEnq = 0x05, kEot = 0x04, kAck = 0x06, kNak = 0x15;
// Passed by the thread as the reverse flag of RestorePosition, so that only axis 2's revolutions
// are negated.
constexpr bool kReverseCount[8] = {false, false, true, false, false, false, false, false};
// The alarm bit on platform 0; other platforms use quen::kMioAlarm instead.
constexpr uint32_t kPciAlarmBit = 1u << 1;

// Byte sum modulo 256. A frame checks out when its bytes plus its checksum byte add up to zero
// modulo 256.
uint8_t sum(const uint8_t* p, size_t n) {
    unsigned s = 0;
    for (size_t i = 0; i < n; ++i)
        s += p[i];
    return static_cast<uint8_t>(s);
}

// Axis keys of Sys_AbsEnc.ini: A is axis 3 and B axis 4, both ways.
const char* const kKeys[5][2] = {{"X_SINGLE", "X_MULTI"}, {"Y_SINGLE", "Y_MULTI"}, {"Z_SINGLE", "Z_MULTI"},
                                 {"A_SINGLE", "A_MULTI"}, {"B_SINGLE", "B_MULTI"}};

} // namespace

// With no configuration directory, the empty string is returned unchanged instead of a path.
std::string EncoderLink::AbsEncFilePath() const {
    const std::string dir = r_.SysConfigDir();
    return dir.empty() ? dir : dir + "/Sys_AbsEnc.ini";
}

bool EncoderLink::OpenServoLink(int port) { return port_.Open(port, 38400, 8, 0); }

int EncoderLink::CloseServoLink() { return port_.Close(); }

// Sends ENQ and waits for EOT, sends the request with its checksum, then waits for ACK and for the
// device's ENQ. It answers with EOT, reads the count byte, count+2 body bytes and a checksum, and
// replies ACK or NAK. Every failed step breaks out to the single close, so the port is never left
// open. Example: the request {0, 3, cmd} has n=0, so 4 bytes go out: 0, 3, cmd and the checksum.
bool EncoderLink::ServoTransact(int port, const uint8_t* request, uint8_t* reply) {
    if (!request || !reply || !OpenServoLink(port))
        return false;
    bool ok = false;
    do {
        uint8_t junk[260];
        int got = 0;
        if (port_.Write(&kEnq, 1) != 1 || !port_.ReadUntil(kEot, junk, 260, &got, 2000))
            break;
        const size_t n = request[0];
        // Room for a count of up to 255, the three header bytes and the checksum.
        uint8_t block[259 + 1];
        std::memcpy(block, request, n + 3);
        block[n + 3] = static_cast<uint8_t>(0x100 - sum(block, n + 3));
        if (port_.Write(block, static_cast<int>(n + 4)) != static_cast<int>(n + 4))
            break;
        got = 0;
        if (!port_.ReadUntil(kAck, junk, 260, &got, 2000))
            break;
        got = 0;
        if (!port_.ReadUntil(kEnq, junk, 260, &got, 2000))
            break;
        if (port_.Write(&kEot, 1) != 1)
            break;
        uint8_t count = 0;
        if (port_.Read(&count, 1, 2000) != 1)
            break;
        reply[0] = count;
        // The body is count+2 bytes; a count of 0 still means two bytes.
        const int body = count + 2;
        uint8_t bytes[257];
        int have = 0;
        // A pty may hand the bytes of one frame over in pieces.
        while (have < body) {
            const int k = port_.Read(bytes + have, body - have, 3000);
            if (k <= 0)
                break;
            have += k;
        }
        if (have < body)
            break;
        std::memcpy(reply + 1, bytes, static_cast<size_t>(body));
        // The count byte is included in the sum, so the check covers everything the device sent
        // before its checksum.
        const uint8_t computed = static_cast<uint8_t>(count + sum(bytes, static_cast<size_t>(body)));
        uint8_t checksum = 0;
        if (port_.Read(&checksum, 1, 2000) != 1)
            break;
        // reply[count+3] holds the locally computed sum, not the checksum byte that was received.
        reply[count + 3] = computed;
        // The answer must leave before the close discards what is pending.
        if (static_cast<uint8_t>(checksum + computed) != 0) {
            port_.Write(&kNak, 1);
            port_.DrainOutput(100);
            break;
        }
        port_.Write(&kAck, 1);
        port_.DrainOutput(100);
        ok = true;
    } while (false);
    CloseServoLink();
    return ok;
}

// The value is reply[3..6], least significant byte first: 0x10, 0x27, 0, 0 gives 10000. The read
// fails when the top bit of reply[7] is set.
bool EncoderLink::ServoReadLong(int port, int station, int32_t* value) {
    const uint8_t req[3] = {0, static_cast<uint8_t>(station), 0x72};
    uint8_t reply[260] = {};
    if (!ServoTransact(port, req, reply))
        return false;
    if (reply[3 + 4] & 0x80)
        return false;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | reply[3 + i];
    if (value)
        *value = static_cast<int32_t>(v);
    return true;
}

// Reports -1 when the top bit of reply[3] is set, and the byte otherwise.
bool EncoderLink::ServoReadByte(int port, int station, int32_t* value) {
    const uint8_t req[3] = {0, static_cast<uint8_t>(station), 0x09};
    uint8_t reply[260] = {};
    if (!ServoTransact(port, req, reply))
        return false;
    if (value)
        *value = (reply[3] & 0x80) ? -1 : reply[3];
    return true;
}

// Single-turn is the 24 bits in d[4..6]; multi-turn is the signed 16 bits in d[7..8]. Both are
// written even when the status bits in d[2] and d[10] make the result false.
bool EncoderLink::ServoReadAbsolute(int port, int station, int32_t* singleTurn, int32_t* multiTurn) {
    const uint8_t req[3] = {0, static_cast<uint8_t>(station), 0xD2};
    uint8_t reply[260] = {};
    if (!ServoTransact(port, req, reply))
        return false;
    const uint8_t* d = reply + 3;
    if (singleTurn)
        *singleTurn = static_cast<int32_t>(d[4] | d[5] << 8 | d[6] << 16);
    if (multiTurn)
        *multiTurn = static_cast<int16_t>(d[7] | d[8] << 8);
    const uint8_t a = d[2], b = d[10];
    return (a & 0xC0) == 0 && (a & 0x2C) == 0 && (b & 0x80) == 0;
}

// Succeeds whenever the exchange completes; the reply's content is not examined.
bool EncoderLink::ServoPrepareOrigin(int port, int station) {
    const uint8_t req[3] = {0, static_cast<uint8_t>(station), 0xB9};
    uint8_t reply[260] = {};
    return ServoTransact(port, req, reply);
}

// Default counts per revolution: 10000 for axis 3, 100000 for axes 0, 1, 2 and 4, and 0 for axes 5
// to 7, for both command and feedback.
void EncoderLink::ResetEncoderLink() {
    requestState_ = 0;
    captureMask_ = 0;
    restoreMask_ = 0;
    for (int a = 0; a < 8; ++a) {
        origin_[a] = Origin{};
        alarm_[a] = Monitor{};
        servo_[a] = ServoMonitor{};
    }
    for (int a = 0; a < 8; ++a) {
        const int32_t counts = a == 3 ? 10000 : (a <= 4 ? 100000 : 0);
        countsPerRev_[a][0] = countsPerRev_[a][1] = counts;
    }
}

// While a capture is pending, a new mask is ignored but still returned. A pending restore is
// replaced by the capture.
int EncoderLink::RequestOriginCapture(uint32_t mask) {
    std::lock_guard g(requestLock_);
    if (requestState_ != 1) {
        captureMask_ = mask;
        requestState_ = 1;
    }
    return static_cast<int>(mask);
}

// Replaces any pending request, a capture included.
void EncoderLink::RequestPositionRestore(uint32_t mask) {
    std::lock_guard g(requestLock_);
    restoreMask_ = mask;
    requestState_ = 2;
}

// Axes at or beyond the device's axis count succeed at once. Otherwise it makes up to three
// prepare-and-read attempts, giving up early when the thread is stopping.
bool EncoderLink::CaptureOrigin(int axis) {
    {
        std::lock_guard g(r_);
        if (axis >= r_.Device().GetAxisCount())
            return true;
    }
    int32_t single = 0, multi = 0;
    bool ok = false;
    for (int attempt = 0; attempt < 3 && !Stopping() && !ok; ++attempt) {
        ServoPrepareOrigin(1, axis);
        SleepMs(50);
        ok = ServoReadAbsolute(1, axis, &single, &multi);
        if (!ok)
            SleepMs(100);
    }
    // Axes outside 0..7 report the read's result but keep no origin.
    if (axis < 0 || axis >= 8)
        return ok;
    if (!ok) {
        origin_[axis].valid = false;
        return false;
    }
    // Marking the axis restored keeps WatchAlarmRecovery from restoring it again, and both device
    // positions become zero at the new origin.
    origin_[axis] = Origin{single, multi, true};
    alarm_[axis].restored = true;
    std::lock_guard g(r_);
    r_.Device().SetDevicePosition(axis, 0, 0.0);
    r_.Device().SetDevicePosition(axis, 1, 0.0);
    return true;
}

// Counts come from the distance to the stored origin in revolutions, times countsPerRev_. Example:
// with origin multi 2, single 0 and a reading of multi 3, single 65536, the difference is 196608,
// which is 1.5 revolutions. At 100000 counts that gives 150000.
bool EncoderLink::RestorePosition(int axis, bool reverse) {
    {
        std::lock_guard g(r_);
        if (axis >= r_.Device().GetAxisCount())
            return true;
    }
    if (axis < 0 || axis >= 8)
        return false;
    int32_t single = 0, multi = 0;
    bool ok = false;
    for (int attempt = 0; attempt < 3 && !Stopping() && !ok; ++attempt) {
        ok = ServoReadAbsolute(1, axis, &single, &multi);
        if (!ok)
            SleepMs(100);
    }
    if (!ok) {
        alarm_[axis].restored = false;
        return false;
    }
    // Multi-turn x 131072 + single-turn, wrapping as 32-bit arithmetic does.
    const int32_t now = static_cast<int32_t>(static_cast<uint32_t>(multi) * 131072u + static_cast<uint32_t>(single));
    const Origin& o = origin_[axis];
    // Without a valid origin, revolutions are measured from zero.
    const int32_t zero =
        o.valid ? static_cast<int32_t>(static_cast<uint32_t>(o.multi) * 131072u + static_cast<uint32_t>(o.single)) : 0;
    // The difference is taken in 64 bits, so two int32 positions far apart cannot overflow it.
    double revolutions = static_cast<double>(static_cast<int64_t>(now) - zero) / 131072.0;
    if (reverse)
        revolutions = -revolutions;
    {
        std::lock_guard g(r_);
        // Target 0 uses the command scale and target 1 the feedback scale.
        r_.Device().SetDeviceCount(axis, 0, TruncToInt(revolutions * countsPerRev_[axis][0]));
        r_.Device().SetDeviceCount(axis, 1, TruncToInt(revolutions * countsPerRev_[axis][1]));
    }
    alarm_[axis].restored = true;
    return true;
}

// Only axes 0..4 have keys. The result is true whatever the file writes do.
bool EncoderLink::StoreOrigins() {
    IniFile f(AbsEncFilePath().c_str());
    for (int a = 0; a < 5; ++a) {
        f.WriteInt("ORIGIN", kKeys[a][0], origin_[a].single, 10);
        f.WriteInt("ORIGIN", kKeys[a][1], origin_[a].multi, 10);
    }
    return true;
}

// ABS_ENC_SUPPORT defaults to 1 when missing. Missing origin keys read as 0 and are still marked
// valid.
bool EncoderLink::LoadOrigins() {
    IniFile f(AbsEncFilePath().c_str());
    absEncSupport_ = f.ReadInt("ORIGIN", "ABS_ENC_SUPPORT", 1, 10);
    for (int a = 0; a < 5; ++a) {
        origin_[a].single = f.ReadInt("ORIGIN", kKeys[a][0], 0, 10);
        origin_[a].multi = f.ReadInt("ORIGIN", kKeys[a][1], 0, 10);
        origin_[a].valid = true;
    }
    return true;
}

// For each axis, an alarm clears both restored and waiting. An unrestored axis whose alarm reads
// clear on a second read starts a timer. After 2000 ms it is marked. Marked axes are restored
// after the scan, 200 ms apart. waiting is cleared only on success, so a failed restore is retried
// on the next pass.
void EncoderLink::WatchAlarmRecovery() {
    bool marked[8] = {};
    for (int a = 0; a < 8; ++a) {
        uint32_t status = 0;
        uint32_t alarmBit = 0;
        {
            std::lock_guard g(r_);
            // Axes are numbered from zero, so the scan can stop at the first one past the count.
            if (a >= r_.Device().GetAxisCount())
                break;
            // The alarm bit of the platform's machine-I/O word.
            alarmBit = r_.Device().GetPlatform() == 0 ? kPciAlarmBit : quen::kMioAlarm;
            status = static_cast<uint32_t>(r_.Device().ReadMioStatus(a));
        }
        Monitor& m = alarm_[a];
        if (status & alarmBit) {
            m.restored = false;
            m.waiting = false;
        }
        if (m.restored)
            continue;
        if (!m.waiting) {
            uint32_t again = 0;
            {
                std::lock_guard g(r_);
                again = static_cast<uint32_t>(r_.Device().ReadMioStatus(a));
            }
            if (!(again & alarmBit)) {
                m.waiting = true;
                m.start = NowMs();
            }
        } else if (NowMs() - m.start > 2000) {
            marked[a] = true;
        }
    }
    // Restores run outside the scan because RestorePosition takes the Runner lock itself and talks
    // on the serial link.
    for (int a = 0; a < 8 && !Stopping(); ++a) {
        if (!marked[a])
            continue;
        if (RestorePosition(a, kReverseCount[a]))
            alarm_[a].waiting = false;
        SleepMs(200);
    }
}

// Only axes already restored are watched. A servo that reads on twice and stays on for 2000 ms
// gets device position 0 set from position 1. Turning the servo off clears synced, so this repeats
// at the next servo-on.
void EncoderLink::WatchServoOn() {
    bool marked[8] = {};
    for (int a = 0; a < 8; ++a) {
        bool on = false;
        {
            std::lock_guard g(r_);
            if (a >= r_.Device().GetAxisCount())
                break;
            if (!alarm_[a].restored)
                continue;
            on = r_.Device().GetServo(a);
        }
        ServoMonitor& m = servo_[a];
        if (!on) {
            m.synced = false;
            m.waiting = false;
        }
        if (m.synced)
            continue;
        if (!m.waiting) {
            bool again = false;
            {
                std::lock_guard g(r_);
                again = r_.Device().GetServo(a);
            }
            if (again) {
                m.waiting = true;
                m.start = NowMs();
            }
        } else if (NowMs() - m.start > 2000) {
            marked[a] = true;
        }
    }
    for (int a = 0; a < 8; ++a) {
        if (!marked[a])
            continue;
        // Reading and writing under one lock keeps the position from changing between the two
        // calls.
        std::lock_guard g(r_);
        r_.Device().SetDevicePosition(a, 0, r_.Device().DevicePosition(a, 1));
        servo_[a].synced = true;
        servo_[a].waiting = false;
    }
}

// absEncSupport_ is 0 until LoadOrigins sets it, so without that call the thread ends at once.
// State 1 captures each axis in the mask and then stores the origins; state 2 restores each axis
// in the mask.
void EncoderLink::ThreadLoop() {
    if (absEncSupport_ == 0)
        return;
    alive_ = true;
    while (!Stopping()) {
        const int state = requestState_.load();
        if (state == 0) {
            WatchAlarmRecovery();
            WatchServoOn();
        } else {
            // The mask is read once per pass. Each of the eight axes takes a 100 ms pause, whether
            // or not it is in the mask.
            const uint32_t mask = state == 1 ? captureMask_.load() : restoreMask_.load();
            for (int a = 0; a < 8 && !Stopping(); ++a) {
                if (mask & (1u << a)) {
                    if (state == 1)
                        CaptureOrigin(a);
                    else
                        RestorePosition(a, kReverseCount[a]);
                }
                SleepMs(100);
            }
            if (state == 1)
                StoreOrigins();
            // The state is cleared only if it still holds the value that started this pass. A
            // request of the other kind made during the pass is therefore kept for the next one.
            std::lock_guard g(requestLock_);
            if (requestState_ == state)
                requestState_ = 0;
        }
        if (!Stopping())
            SleepMs(5);
    }
    alive_ = false;
}

// At most one thread is started; stop_ is cleared before it runs.
void EncoderLink::StartEncoderThread() {
    if (thread_.joinable())
        return;
    stop_ = false;
    thread_ = std::thread([this] { ThreadLoop(); });
}

// The loops check the stop flag only between steps, so a serial exchange in progress runs to its
// end or its timeouts before the join returns.
void EncoderLink::StopEncoderThread() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

} // namespace kadrun
