/*
 * Sends the runner's device requests to whichever motion library the chosen platform has bound.
 * Pci() answers for platform 0 and Dev() for platforms 2 and 3, and OnBound runs a generic lambda
 * against whichever one exists, with missing exports skipped through callIf. The layer remembers
 * the last speed pattern written per axis and the last map and map pattern, so unchanged writes
 * can be skipped. ForgetSentState drops that memory whenever the platform, the loaded device or an
 * error state changes. While a block search is running, digital outputs go to an eight-word image
 * instead of the hardware, and LoadOutputImage and StoreOutputImage copy that image to and from
 * the board.
 */
#include "DeviceLayer.h"

#include "AxioraHost.h"
#include "DeviceBinding.h"
#include "RunConvert.h"
#include "RunErrors.h"
#include "Runner.h"
#include "SysConfig.h"

#include <cmath>
#include <utility>

namespace kadrun {
namespace {
constexpr unsigned kErrorBoxFlags = 0x10; // error icon, OK only
// Keeps the low 16 bits, so a negative axis such as -1 becomes 65535 before any range test.
inline int u16(int v) { return v & 0xFFFF; }

// Runs f with BlockSearchLine held at 0, then puts it back.
template <typename F>
void withoutSearch(Runner& r, F f) {
    // Searching() tests BlockSearchLine above 1, so holding it at 0 sends output reads and writes
    // to the hardware rather than to the search image. The saved value is restored afterwards.
    const int saved = r.BlockSearchLine();
    r.SetBlockSearchLine(0);
    f();
    r.SetBlockSearchLine(saved);
}

// Calls an export the library may lack; true when it was there.
template <typename Fn, typename... A>
bool callIf(Fn fn, A&&... a) {
    // A null export counts as absent: nothing is called and the result is false, so callers can
    // fall back to a default.
    if (!fn)
        return false;
    fn(std::forward<A>(a)...);
    return true;
}

// callIf keeping the export's result in rc.
template <typename Fn, typename... A>
bool callInto(int& rc, Fn fn, A&&... a) {
    // rc is written only when the export exists, so callers preset it to the value meaning "not
    // done".
    if (!fn)
        return false;
    rc = fn(std::forward<A>(a)...);
    return true;
}
} // namespace

// At most one branch runs: Dev() returns null whenever Pci() is active, and neither runs when
// nothing is bound.
template <typename F>
void DeviceLayer::OnBound(F&& f) const {
    if (const PciSdkFns* p = Pci())
        f(*p);
    else if (const DeviceLibraryFns* d = Dev())
        f(*d);
}

template <typename R, typename F>
R DeviceLayer::OnBound(R unbound, F&& f) const {
    if (const PciSdkFns* p = Pci())
        return f(*p);
    if (const DeviceLibraryFns* d = Dev())
        return f(*d);
    return unbound;
}

// The two libraries number their list-status items differently, so each caller passes both
// numbers. The result is false when no library is bound or the export is absent, and value and rc
// are then left untouched.
bool DeviceLayer::ReadListStatus(int pciItem, int devItem, int& value, int& rc) const {
    if (const PciSdkFns* p = Pci())
        return callInto(rc, p->LmxGetSts, 0, pciItem, &value);
    if (const DeviceLibraryFns* d = Dev())
        return callInto(rc, d->LmxGetStates, 0, devItem, &value);
    return false;
}

// An out-of-range axis also sets the runner's error, which is what separates this from a bare
// InRange test.
bool DeviceLayer::RequireAxis(int axis) {
    if (InRange(axis))
        return true;
    r_.SetRunError(err::kInvalidAxis);
    return false;
}

template <typename Edit>
bool DeviceLayer::EditSpeedPattern(int axis, int pciMode, int devMode, Edit edit) {
    // Any edit invalidates the remembered pattern first, so a following SetSpeedValues always
    // writes, even if this edit fails.
    if (axis < kCommandedAxes)
        sentPattern_[axis].valid = false;
    const PciSdkFns* p = Pci();
    const DeviceLibraryFns* d = p ? nullptr : Dev();
    // With no library bound there is nothing to edit, and this counts as success.
    if (!p && !d)
        return true;
    if (!RequireAxis(axis))
        return false;
    double work = 0, acc = 0, dec = 0;
    // Read-modify-write: the current pattern is read, edit changes some of work, acc and dec, and
    // the pattern is written back with the mode for this library. The device library also
    // round-trips its initial and end values unchanged.
    if (p) {
        callIf(p->CfgGetSpeedPattern, axis, nullptr, &work, &acc, &dec);
        edit(work, acc, dec);
        callIf(p->CfgSetSpeedPattern, axis, pciMode, work, acc, dec);
    } else {
        int mode = 0;
        double ini = 0, end = 0;
        callIf(d->CfgGetSpeedPattern, axis, &mode, &work, &acc, &dec, &ini, &end);
        edit(work, acc, dec);
        callIf(d->CfgSetSpeedPattern, axis, devMode, work, acc, dec, ini, end);
    }
    return true;
}

// --- Platform dispatch ---

const PciSdkFns* DeviceLayer::Pci() const {
    // The PCI pointers are used only for platform 0, and only while that library is bound.
    return platform_ == 0 && r_.Binding().IsLibraryBound(0) ? &r_.Binding().Pci() : nullptr;
}

const DeviceLibraryFns* DeviceLayer::Dev() const {
    if (platform_ == 0 && r_.Binding().IsLibraryBound(0))
        return nullptr;
    if ((platform_ == 2 || platform_ == 3) && r_.Binding().IsLibraryBound(platform_))
        return &r_.Binding().Device(platform_);
    return nullptr;
}

// Digital I/O always goes through the PCI board when it is bound, whatever the platform is.
const PciSdkFns* DeviceLayer::PciForIo() const {
    return r_.Binding().IsLibraryBound(0) ? &r_.Binding().Pci() : nullptr;
}

bool DeviceLayer::Searching() const { return r_.BlockSearchLine() > 1; }

// --- Platform and device ---

bool DeviceLayer::SetPlatform(int platform, int lock) {
    // A platform switch drops all remembered writes before loading, since they belong to the
    // previous library.
    ForgetSentState();
    platform_ = static_cast<uint16_t>(platform);
    locked_ = static_cast<uint8_t>(lock);
    return LoadDevice(platform_);
}

bool DeviceLayer::IsPlatformBound() const {
    return (platform_ == 0 || platform_ == 2 || platform_ == 3) && r_.Binding().IsLibraryBound(platform_);
}

// The early return tests the loaded flag of the argument, while the load itself switches on
// platform_. After the first successful load, later calls return at the top without reloading.
bool DeviceLayer::LoadDevice(int platform) {
    platform = u16(platform);
    if ((platform == 0 || platform == 2 || platform == 3) && deviceLoaded_[platform])
        return true;
    ForgetSentState();
    int count = 0;
    bool opened = false;
    switch (platform_) {
    case 0:
        if (r_.Binding().IsLibraryBound(0)) {
            const PciSdkFns& p = r_.Binding().Pci();
            if (p.GnDeviceLoad) {
                const int before = count;
                // The load's own count is replaced by the available-axis query when that query
                // returns 0. Otherwise the load's count is kept.
                p.GnDeviceLoad(0, &count);
                // The load reports boards; the axes are what the board offers.
                int axes = 0;
                if (p.AdvGetNumAvailAxes && p.AdvGetNumAvailAxes(&axes) == 0)
                    count = axes;
                (void)before;
            }
            opened = true;
        } else {
            // A missing library leaves no usable axes. A message box is shown and false is
            // returned. Platforms other than 0, 2 and 3 return true without loading anything.
            axisCount_ = 0;
            axHostMessageBox("Pmxsdk.dll load fail", "Error", kErrorBoxFlags);
            return false;
        }
        break;
    case 2:
    case 3:
        if (r_.Binding().IsLibraryBound(platform_)) {
            const DeviceLibraryFns& d = r_.Binding().Device(platform_);
            if (d.GnLoadDevice)
                d.GnLoadDevice(0, &count);
            opened = true;
        } else {
            axisCount_ = 0;
            axHostMessageBox(platform_ == 2 ? "QuenRTEXDll.dll load fail" : "QuenMLink3.dll load fail", "Error",
                             kErrorBoxFlags);
            return false;
        }
        break;
    default:
        return true;
    }
    if (opened) {
        // The axis count is limited to 16 bits, and the machine table's axis settings are pushed
        // to the device before the platform is marked as loaded.
        axisCount_ = count & 0xFFFF;
        ApplyAxisSettings();
        if (platform_ < 4)
            deviceLoaded_[platform_] = 1;
    }
    return true;
}

void DeviceLayer::ApplyAxisSettings() {
    const MachineTables& t = r_.Tables();
    // Runs for every settings axis, not just for the axes the device reported.
    for (int a = 0; a < kSettingsAxes; ++a) {
        const AxisSetting& s = t.AxisSettings[a];
        const int soft = (s.AxisFlags & axisflag::kSoftLimits) ? 1 : 0;
        const int endLimit = (s.AxisFlags & axisflag::kEndLimitLogic) ? 1 : 0;
        const int alarm = (s.AxisFlags & axisflag::kAlarmLogic) ? 1 : 0;
        const bool backlash = s.AxisFlags & axisflag::kBacklash;
        // The PCI SDK takes the end-limit logic at property 4 and the alarm
        // logic at 0; a device library takes the end-limit logic at both 1 and 0.
        const bool pci = Pci() != nullptr;
        OnBound([&](const auto& f) {
            callIf(f.CfgSetSoftLimit, a, soft, s.SoftLimitNeg, s.SoftLimitPos);
            if (f.CfgSetMioProperty) {
                f.CfgSetMioProperty(a, pci ? 4 : 1, endLimit);
                f.CfgSetMioProperty(a, 0, pci ? alarm : endLimit);
            }
            // With backlash off, correction is disabled and sent with 0 distance and 100 speed.
            if (backlash)
                callIf(f.SxSetCorrection, a, 1, s.BacklashDist, s.BacklashVel, 0);
            else
                callIf(f.SxSetCorrection, a, 0, 0.0, 100.0, 0);
        });
    }
}

// --- Unit factors ---

void DeviceLayer::SetUnitDist(int axis, double unitDist) {
    axis = u16(axis);
    OnBound([&](const auto& f) { callIf(f.CfgSetUnitDist, axis, unitDist); });
}

void DeviceLayer::SetUnitSpeed(int axis, double unitSpeed) {
    axis = u16(axis);
    OnBound([&](const auto& f) { callIf(f.CfgSetUnitSpeed, axis, unitSpeed); });
}

double DeviceLayer::GetUnitDist(int axis) {
    axis = u16(axis);
    double v = 0.0;
    // A missing library or export gives a factor of 1.0, so conversions pass values through
    // unchanged.
    return OnBound(1.0, [&](const auto& f) { return callIf(f.CfgGetUnitDist, axis, &v) ? v : 1.0; });
}

double DeviceLayer::GetUnitSpeed(int axis) {
    axis = u16(axis);
    double v = 0.0;
    return OnBound(1.0, [&](const auto& f) { return callIf(f.CfgGetUnitSpeed, axis, &v) ? v : 1.0; });
}

int DeviceLayer::DistToPulses(int axis, double distance) { return TruncToInt(distance * GetUnitDist(axis)); }

double DeviceLayer::SpeedToPulses(int axis, double speed) { return speed * GetUnitSpeed(axis); }

double DeviceLayer::PulsesToDist(int axis, int pulses) { return PulseValueToDist(axis, pulses); }

// Divides by the distance factor. For example, 2500 pulses at a factor of 1000 gives 2.5. A factor
// below 1e-6 in magnitude leaves the value as it is, avoiding a division by zero.
double DeviceLayer::PulseValueToDist(int axis, double value) {
    const double f = GetUnitDist(axis);
    return std::fabs(f) < 1e-6 ? value : value / f;
}

// --- Axis wrappers ---

double DeviceLayer::DevicePosition(int axis, int source) {
    axis = u16(axis);
    source = u16(source);
    // Out-of-range axes read as position 0 without setting an error, unlike the setters, which go
    // through RequireAxis.
    if (!InRange(axis))
        return 0.0;
    double v = 0.0;
    OnBound([&](const auto& f) { callIf(f.StGetPosition, axis, source, &v); });
    return v;
}

void DeviceLayer::SetDevicePosition(int axis, int target, double position) {
    axis = u16(axis);
    target = u16(target);
    if (RequireAxis(axis))
        OnBound([&](const auto& f) { callIf(f.StSetPosition, axis, target, position); });
}

void DeviceLayer::SetDeviceCount(int axis, int target, int count) {
    axis = u16(axis);
    target = u16(target);
    if (RequireAxis(axis))
        OnBound([&](const auto& f) { callIf(f.StSetCount, axis, target, count); });
}

int DeviceLayer::ReadMioStatus(int axis, int* error) {
    axis = u16(axis);
    if (error)
        *error = 0;
    if (!InRange(axis))
        return 0;
    int v = 0;
    OnBound([&](const auto& f) { callIf(f.StReadMioStatuses, axis, &v); });
    return v;
}

void DeviceLayer::SetServo(int axis, int on) {
    axis = u16(axis);
    on &= 0xFF;
    if (RequireAxis(axis))
        OnBound([&](const auto& f) { callIf(f.GnSetServoOn, axis, on); });
}

bool DeviceLayer::GetServo(int axis, int* error) {
    axis = u16(axis);
    if (error)
        *error = 0;
    if (!InRange(axis))
        return false;
    int v = 0;
    // Reports the servo as on when no library or export can say otherwise.
    return OnBound(true, [&](const auto& f) { return callIf(f.GnGetServoOn, axis, &v) ? (v & 0xFF) != 0 : true; });
}

bool DeviceLayer::AxisDone(int axis, int useRegister) {
    axis = u16(axis);
    if (const PciSdkFns* p = Pci()) {
        if (!InRange(axis))
            return true;
        // The register path reads word 0 of the axis's main space directly and reports done while
        // bit 14 is clear. It is used only on the PCI board.
        if (useRegister & 0xFF) {
            if (!p->AdvReadMainSpace)
                return true;
            unsigned int word = 0;
            p->AdvReadMainSpace(axis, 0, &word);
            return (word & (1u << 14)) == 0;
        }
        if (!p->SxIsDone)
            return true;
        int done = 0;
        p->SxIsDone(axis, &done);
        return (done & 0xFF) != 0;
    }
    if (const DeviceLibraryFns* d = Dev()) {
        // The device library is called without a range check on the axis.
        if (!d->SxIsDone)
            return true;
        int done = 0;
        d->SxIsDone(axis, &done);
        return (done & 0xFF) != 0;
    }
    return true;
}

bool DeviceLayer::AxisDoneReported(int axis, int* error) {
    axis = u16(axis);
    int done = 0;
    int result = 0;
    if (const PciSdkFns* p = Pci()) {
        if (!InRange(axis) || !p->SxIsDone)
            return true;
        // The library result is reported only when it is nonzero. In that case error receives the
        // runner's mapped error, and done keeps whatever the call wrote.
        result = p->SxIsDone(axis, &done);
    } else if (const DeviceLibraryFns* d = Dev()) {
        if (!d->SxIsDone)
            return true;
        result = d->SxIsDone(axis, &done);
    } else {
        return true;
    }
    if (result != 0) {
        ReportDeviceError(result);
        if (error)
            *error = r_.GetRunError();
    }
    return (done & 0xFF) != 0;
}

bool DeviceLayer::MultiAxisDone(int numAxes, const int* axisList) {
    // An empty list has nothing left to move.
    if (numAxes <= 0 || !axisList)
        return true;
    int done = 0;
    return OnBound(true, [&](const auto& f) {
        return callIf(f.MxIsDone, numAxes, const_cast<int*>(axisList), &done) ? (done & 0xFF) != 0 : true;
    });
}

bool DeviceLayer::MoveAxisTo(int axis, double value, int isAbsolute) {
    axis = u16(axis);
    if (!RequireAxis(axis))
        return false;
    // A relative move is added to the runner's commanded position, not to the device position. For
    // example, commanded 10 with a value of 2.5 gives a target of 12.5.
    const double target = (isAbsolute & 0xFF) ? value : r_.CommandedPosition(axis) + value;
    // A library without the move reports nothing to fail.
    int result = 0;
    OnBound([&](const auto& f) { callInto(result, f.SxMoveToStart, axis, target); });
    // A failing start is mapped into the runner error and also clears the remembered sent state.
    if (result != 0) {
        ReportDeviceError(result);
        return false;
    }
    return true;
}

bool DeviceLayer::StopAxis(int axis) {
    axis = u16(axis);
    if (!InRange(axis))
        return false;
    if (const PciSdkFns* p = Pci()) {
        // The PCI stop takes two extra arguments that the device library's stop does not.
        if (p->SxStop)
            p->SxStop(axis, 0, 1);
    } else if (const DeviceLibraryFns* d = Dev()) {
        if (d->SxStop)
            d->SxStop(axis);
    }
    return true;
}

bool DeviceLayer::SetSpeedMode(int axis, int speedMode) {
    // The mode is sign-extended from 16 bits, so 0xFFFF becomes -1, and the same mode goes to
    // either library.
    speedMode = static_cast<int16_t>(speedMode);
    return EditSpeedPattern(u16(axis), speedMode, speedMode, [](double&, double&, double&) {});
}

bool DeviceLayer::SetSpeedValue(int axis, int which, double value) {
    // A value edit writes the PCI pattern with mode -1 and the device pattern with mode 2. A which
    // outside 0 to 2 rewrites the pattern unchanged.
    return EditSpeedPattern(u16(axis), -1, 2, [&](double& work, double& acc, double& dec) {
        if (which == 0)
            work = value;
        else if (which == 1)
            acc = value;
        else if (which == 2)
            dec = value;
    });
}

bool DeviceLayer::SetSpeedValues(int axis, double work, double acc, double dec) {
    axis = u16(axis);
    // Only a write through a bound library is remembered.
    SentPattern* sent = axis < kCommandedAxes ? &sentPattern_[axis] : nullptr;
    // The write is skipped only when all three values equal those of the last write that returned
    // 0. Any change, or a failed earlier write, sends the pattern again.
    if (sent && sent->valid && InRange(axis) && sent->work == work && sent->acc == acc && sent->dec == dec)
        return true;
    const PciSdkFns* p = Pci();
    const DeviceLibraryFns* d = p ? nullptr : Dev();
    if (!p && !d)
        return true;
    // An invalid axis still sets a run error here, even when a cached value existed for it.
    if (!RequireAxis(axis))
        return false;
    // Stays -1 when the set export is absent, so the cache below is stored as invalid.
    int result = -1;
    if (p) {
        // The PCI pattern is these three values: nothing to read first.
        if (p->CfgSetSpeedPattern)
            result = p->CfgSetSpeedPattern(axis, -1, work, acc, dec);
    } else {
        int mode = 0;
        double w = 0, a = 0, e = 0, ini = 0, end = 0;
        if (d->CfgGetSpeedPattern)
            d->CfgGetSpeedPattern(axis, &mode, &w, &a, &e, &ini, &end);
        if (d->CfgSetSpeedPattern)
            result = d->CfgSetSpeedPattern(axis, 2, work, acc, dec, ini, end);
    }
    // The cache records the attempt, but the method returns true whether or not the library
    // accepted it.
    if (sent)
        *sent = {result == 0, work, acc, dec};
    return true;
}

bool DeviceLayer::MapChanged(int map, uint32_t mask, int mode) {
    // Only map 0 is tracked; any other map always reports a change. A changed mask or mode also
    // clears the remembered map pattern.
    if (map != 0)
        return true;
    if (sentMap_.valid && sentMap_.mask == mask && sentMap_.mode == mode)
        return false;
    // A new map carries no pattern this layer knows of.
    sentMap_ = {};
    sentMap_.valid = true;
    sentMap_.mask = mask;
    sentMap_.mode = mode;
    return true;
}

bool DeviceLayer::MapPatternChanged(int map, int isVector, int speedMode, double vel, double acc, double dec) {
    if (map != 0)
        return true;
    SentMap& m = sentMap_;
    // Any difference in the vector flag, the speed mode or the three speeds counts as a change and
    // is stored for the next comparison.
    if (m.patternValid && m.isVector == isVector && m.speedMode == speedMode && m.vel == vel && m.acc == acc &&
        m.dec == dec)
        return false;
    m.patternValid = true;
    m.isVector = isVector;
    m.speedMode = speedMode;
    m.vel = vel;
    m.acc = acc;
    m.dec = dec;
    return true;
}

void DeviceLayer::ForgetSentState() {
    for (SentPattern& s : sentPattern_)
        s.valid = false;
    sentMap_ = {};
}

bool DeviceLayer::SetSpeedRatio(int axis, int which, float ratio) {
    axis = u16(axis);
    const PciSdkFns* p = Pci();
    // Ratios exist only on the PCI board. Other platforms succeed without doing anything.
    if (!p)
        return true;
    if (!RequireAxis(axis))
        return false;
    double vel = 0, acc = 0, dec = 0;
    if (p->SxGetSpeedRatio)
        p->SxGetSpeedRatio(axis, nullptr, &vel, &acc, &dec);
    double* chosen = which == 0 ? &vel : which == 1 ? &acc : which == 2 ? &dec : nullptr;
    // A which outside 0 to 2 returns true before anything is written back.
    if (!chosen)
        return true;
    *chosen = ratio;
    if (p->SxSetSpeedRatio)
        p->SxSetSpeedRatio(axis, -1, vel, acc, dec);
    return true;
}

double DeviceLayer::GetSpeedRatio(int axis, int which) {
    axis = u16(axis);
    const PciSdkFns* p = Pci();
    if (!p)
        return 0.0;
    if (!InRange(axis) || !p->SxGetSpeedRatio)
        return 0.0;
    double v = 0.0;
    // Only the requested output gets a pointer; the others are passed as null.
    p->SxGetSpeedRatio(axis, nullptr, which == 0 ? &v : nullptr, which == 1 ? &v : nullptr,
                       which == 2 ? &v : nullptr);
    return v;
}

float DeviceLayer::ReadLatch(int axis, int latch) {
    const PciSdkFns* p = Pci();
    if (!p || !p->LtcReadLatch)
        return 0.0f;
    double v = 0.0;
    p->LtcReadLatch(u16(axis), u16(latch), &v);
    return static_cast<float>(v);
}

bool DeviceLayer::ApplyPciRunOptions(int axis, int flag) {
    axis = u16(axis);
    const PciSdkFns* p = Pci();
    // The PCI-only sequence mode and extended options. Other platforms and out-of-range axes
    // succeed without doing anything.
    if (!p || !InRange(axis))
        return true;
    if (p->CfgSetSeqMode)
        p->CfgSetSeqMode(1);
    if (p->AdvSetExtOptions)
        p->AdvSetExtOptions(0, axis, flag & 0xFF, 0, 0, 0, 0);
    return true;
}

bool DeviceLayer::AxisMaskDone(uint32_t axisMask, int useRegister) {
    // Visits set bits from lowest to highest; clearing the lowest bit each time means mask 0b1010
    // checks axes 1 then 3. Axes at or beyond axisCount_ are skipped and count as done.
    for (uint32_t rest = axisMask; rest; rest &= rest - 1) {
        const int n = __builtin_ctz(rest);
        if (n < axisCount_ && !AxisDone(n, useRegister))
            return false;
    }
    return true;
}

bool DeviceLayer::AxisListDone(int count, const int32_t* list, int useRegister) {
    if (!list)
        return true;
    for (int i = 0; i < count; ++i) {
        // Each entry is masked to 16 bits, so a negative entry becomes a large number that is
        // skipped as beyond the axis count.
        const int n = list[i] & 0xFFFF;
        if (n < axisCount_ && !AxisDone(n, useRegister))
            return false;
    }
    return true;
}

// --- Digital I/O ---

bool DeviceLayer::GetDigitalInput(int channel) {
    const PciSdkFns* p = PciForIo();
    if (!p || !p->DiGetOne)
        return false;
    int v = 0;
    p->DiGetOne(u16(channel), &v);
    return (v & 0xFF) != 0;
}

uint32_t DeviceLayer::GetDigitalInputs(int startChannel, int count) {
    const PciSdkFns* p = PciForIo();
    if (!p || !p->DiGetMulti)
        return 0;
    int v = 0;
    p->DiGetMulti(u16(startChannel), u16(count), &v);
    return static_cast<uint32_t>(v);
}

bool DeviceLayer::GetDigitalOutput(int channel) {
    channel = u16(channel);
    if (Searching()) {
        // The search image holds eight 32-bit words, channels 0 to 255. For example, channel 37 is
        // bit 5 of word 1. Channels beyond that read as off.
        const int w = channel / 32;
        return w < 8 && (outputImage_[w] >> (channel % 32) & 1u);
    }
    const PciSdkFns* p = PciForIo();
    if (!p || !p->DoGetOne)
        return false;
    int v = 0;
    p->DoGetOne(channel, &v);
    return (v & 0xFF) != 0;
}

uint32_t DeviceLayer::GetDigitalOutputs(int startChannel, int count) {
    startChannel = u16(startChannel);
    if (Searching()) {
        // During a search this returns the whole image word that holds startChannel, whatever
        // count is.
        const int w = startChannel / 32;
        return w < 8 ? outputImage_[w] : 0;
    }
    const PciSdkFns* p = PciForIo();
    if (!p || !p->DoGetMulti)
        return 0;
    int v = 0;
    p->DoGetMulti(startChannel, u16(count), &v);
    return static_cast<uint32_t>(v);
}

void DeviceLayer::SetDigitalOutput(int channel, int on) {
    channel = u16(channel);
    on &= 0xFF;
    if (Searching()) {
        const int w = channel / 32;
        if (w < 8) {
            const uint32_t bit = 1u << (channel % 32);
            // Writes during a search change only the image. Channels beyond 255 are dropped.
            outputImage_[w] = on ? outputImage_[w] | bit : outputImage_[w] & ~bit;
        }
        return;
    }
    if (const PciSdkFns* p = PciForIo())
        if (p->DoPutOne)
            p->DoPutOne(channel, on);
}

void DeviceLayer::SetDigitalOutputs(int startChannel, int count, uint32_t word) {
    startChannel = u16(startChannel);
    if (Searching()) {
        const int w = startChannel / 32;
        // The whole word is replaced, whatever count is.
        if (w < 8)
            outputImage_[w] = word;
        return;
    }
    if (const PciSdkFns* p = PciForIo())
        if (p->DoPutMulti)
            p->DoPutMulti(startChannel, u16(count), static_cast<int>(word));
}

void DeviceLayer::LoadOutputImage() {
    withoutSearch(r_, [&] {
        // searchStart_ keeps a copy of the hardware state taken when the search began, alongside
        // the working image.
        for (int w = 0; w < 8; ++w)
            searchStart_[w] = outputImage_[w] = GetDigitalOutputs(32 * w, 32);
    });
}

void DeviceLayer::StoreOutputImage() {
    // Must run with the search suspended, or SetDigitalOutputs would write back into the image
    // instead of the board.
    withoutSearch(r_, [&] {
        for (int w = 0; w < 8; ++w)
            SetDigitalOutputs(32 * w, 32, outputImage_[w]);
    });
}

// --- Errors ---

int DeviceLayer::MapDeviceError(int code) {
    const PciSdkFns* p = Pci();
    // Only the PCI board can split a code. Other codes are returned unchanged.
    if (!p || !p->ErrParseAxis || !p->ErrParseReason)
        return code;
    const int axis = static_cast<int16_t>(p->ErrParseAxis(code));
    const int reason = static_cast<int16_t>(p->ErrParseReason(code));
    // For example, axis -1 with reason 5 gives -99995, and axis 2 with reason 5 gives 5 - 105000 -
    // 2000 = -106995.
    return axis < 0 ? reason - 100000 : reason - 105000 - 1000 * axis;
}

void DeviceLayer::ReportDeviceError(int code) {
    ForgetSentState();
    r_.SetRunError(MapDeviceError(code));
}

void DeviceLayer::ReportAxisError(int16_t axis, int16_t reason) {
    if (axis < 0) {
        ReportDeviceError(reason);
        return;
    }
    // Packs the high bit, 15 bits of axis and 16 bits of reason. For example, axis 3 with reason 7
    // gives 0x80030007.
    const uint32_t word = 0x80000000u | (static_cast<uint32_t>(axis) & 0x7FFF) << 16 |
                          (static_cast<uint32_t>(reason) & 0xFFFF);
    ReportDeviceError(static_cast<int>(word));
}

// --- List motion ---

bool DeviceLayer::TagNextListItem(uint32_t itemLine, uint32_t readPosition) {
    const int id = static_cast<int>(itemLine);
    // The first 32 outputs come from the search image while a search is running.
    const int outputs = static_cast<int>(GetDigitalOutputs(0, 32));
    return OnBound(false, [&](const auto& f) {
        // The calls stop at the first failure, so a false result can leave the item's id set
        // without its parameters.
        return f.LmxSetNextItemId && f.LmxSetNextItemParam && f.LmxSetNextItemId(0, id) == 0 &&
               f.LmxSetNextItemParam(0, 0, static_cast<int>(readPosition)) == 0 &&
               f.LmxSetNextItemParam(0, 1, outputs) == 0;
    });
}

int DeviceLayer::GetListItemId(int running, int* result) {
    int v = 0, rc = 0;
    // A running list reads the current item through status items 4 (PCI) or 2 (device); otherwise
    // the next item's id is read.
    const bool read = (running & 0xFF) ? ReadListStatus(4, 2, v, rc) : OnBound(false, [&](const auto& f) {
        return callInto(rc, f.LmxGetNextItemId, 0, &v);
    });
    if (!read)
        return 0;
    if (result)
        *result = rc;
    // Returns 0 when nothing was read or the read failed. result is written only when a read
    // happened.
    return rc == 0 ? v : 0;
}

bool DeviceLayer::IsListActive() {
    int v = 0, rc = 0;
    return ReadListStatus(0, 1, v, rc) && rc == 0 && (v & 0xFF) != 0;
}

bool DeviceLayer::IsPciListActive() {
    int v = 0;
    const PciSdkFns* p = Pci();
    return p && p->LmxGetSts && p->LmxGetSts(0, 1, &v) == 0 && (v & 0xFF) != 0;
}

bool DeviceLayer::StartList() {
    // Commanded positions are seeded from device position source 0 before the list starts, for
    // axes below both kSettingsAxes and the device's axis count.
    for (int a = 0; a < kSettingsAxes && a < axisCount_; ++a)
        r_.SetCommandedPosition(a, DevicePosition(a, 0));
    if (const PciSdkFns* p = Pci()) {
        // The two libraries take the same 0x3F in different argument positions. Only the PCI board
        // also gets sequence mode 1.
        if (!p->LmxStart || p->LmxStart(0, 0x3F, 0) != 0)
            return false;
        if (p->LmxSetSeqMode)
            p->LmxSetSeqMode(0, 1);
        return true;
    }
    if (const DeviceLibraryFns* d = Dev())
        return d->LmxStart && d->LmxStart(0, 0, 0x3F) == 0;
    return true;
}

bool DeviceLayer::EndList() {
    return OnBound(true, [](const auto& f) { return f.LmxEnd && f.LmxEnd(0) == 0; });
}

bool DeviceLayer::PauseList() {
    if (const PciSdkFns* p = Pci())
        return p->LmxPause && p->LmxPause(0) == 0;
    if (const DeviceLibraryFns* d = Dev())
        return d->LmxSuspend && d->LmxSuspend(0, 0) == 0;
    return true;
}

bool DeviceLayer::ResumeList() {
    if (const PciSdkFns* p = Pci())
        return p->LmxResume && p->LmxResume(0, 1) == 0;
    if (const DeviceLibraryFns* d = Dev())
        return d->LmxResume && d->LmxResume(0, 0) == 0;
    return true;
}

bool DeviceLayer::SetNextItemId(int seqId) {
    return OnBound(false, [&](const auto& f) { return f.LmxSetNextItemId && f.LmxSetNextItemId(0, seqId) == 0; });
}

int DeviceLayer::GetRunItemParam(int paramIdx, int* result) {
    int v = 0, rc = 0;
    // Returns 0 when no library or export answered, and result is then left untouched.
    if (!OnBound(false, [&](const auto& f) { return callInto(rc, f.LmxGetRunItemParam, 0, paramIdx, &v); }))
        return 0;
    if (result)
        *result = rc;
    return v;
}

double DeviceLayer::GetRunItemStartPos(int physicalAxis, int* error) {
    if (physicalAxis < 0) {
        // A negative axis gets error -1030 and an out-of-range axis gets the invalid-axis error.
        // Neither sets the runner's error.
        if (error)
            *error = -1030;
        return 0.0;
    }
    if (!InRange(physicalAxis)) {
        if (error)
            *error = err::kInvalidAxis;
        return 0.0;
    }
    double v = 0.0;
    OnBound([&](const auto& f) { callIf(f.LmxGetRunItemStaPos, 0, physicalAxis, &v); });
    // Success is reported even when the export was missing and the position stayed 0.
    if (error)
        *error = 0;
    return v;
}

uint8_t DeviceLayer::GetListState() {
    int v = 0, rc = 0;
    // Reads item 0 on either library and keeps its low byte. An unbound library gives 0.
    ReadListStatus(0, 0, v, rc);
    return static_cast<uint8_t>(v);
}

bool DeviceLayer::ListStateAboveTwo() {
    int v = 0;
    // The state item is 2 on the PCI board and 4 on the device library. With nothing bound this
    // returns true.
    if (const PciSdkFns* p = Pci())
        return p->LmxGetSts && p->LmxGetSts(0, 2, &v) == 0 && v > 2;
    if (const DeviceLibraryFns* d = Dev())
        return d->LmxGetStates && d->LmxGetStates(0, 4, &v) == 0 && v > 2;
    return true;
}

} // namespace kadrun
