#pragma once
// The runner's only door to the motion hardware: one wrapper per operation,
// sent to the library of the configured platform through the bound
// pointers. Digital I/O always goes to the PCI board SDK; during a block
// search the outputs live in an image instead.
#include <cstdint>

namespace kadrun {

class Runner;
class DeviceBinding;
struct PciSdkFns;
struct DeviceLibraryFns;

constexpr int kCommandedAxes = 32;

class DeviceLayer {
public:
    explicit DeviceLayer(Runner& r) : r_(r) {}

    // Platform and device.
    bool SetPlatform(int platform, int lock);
    int GetPlatform() const { return platform_; }
    int IsPlatformLocked() const { return locked_; }
    bool IsPlatformBound() const;
    bool LoadDevice(int platform);
    void ApplyAxisSettings();
    int GetAxisCount() const { return axisCount_; }
    void SetAxisCount(int count) { axisCount_ = count & 0xFFFF; }

    // Unit factors.
    void SetUnitDist(int axis, double unitDist);
    void SetUnitSpeed(int axis, double unitSpeed);
    double GetUnitDist(int axis);
    double GetUnitSpeed(int axis);
    int DistToPulses(int axis, double distance);
    double SpeedToPulses(int axis, double speed);
    double PulsesToDist(int axis, int pulses);
    double PulseValueToDist(int axis, double value);

    // Axis wrappers.
    double DevicePosition(int axis, int source);
    void SetDevicePosition(int axis, int target, double position);
    void SetDeviceCount(int axis, int target, int count);
    int ReadMioStatus(int axis, int* error = nullptr);
    void SetServo(int axis, int on);
    bool GetServo(int axis, int* error = nullptr);
    bool AxisDone(int axis, int useRegister);
    bool AxisDoneReported(int axis, int* error = nullptr);
    bool MultiAxisDone(int numAxes, const int* axisList);
    bool MoveAxisTo(int axis, double value, int isAbsolute);
    bool StopAxis(int axis);
    bool SetSpeedMode(int axis, int speedMode);
    bool SetSpeedValue(int axis, int which, double value);
    // Speed, acceleration and deceleration at once. This layer remembers
    // what it last wrote to each axis and to interpolation map 0, and sends
    // no write that would change nothing; it forgets all of it at every
    // program load, halt, resume and end of a run, and on a device error.
    bool SetSpeedValues(int axis, double work, double acc, double dec);
    // Whether these values are what the axis was last sent.
    bool SpeedValuesSent(int axis, double work, double acc, double dec) const {
        if (axis < 0 || axis >= kCommandedAxes || axis >= axisCount_)
            return false;
        const SentPattern& s = sentPattern_[axis];
        return s.valid && s.work == work && s.acc == acc && s.dec == dec;
    }
    // True (and remembered) when map 0 or its speed pattern differs from
    // what was last sent; other maps always count as changed.
    bool MapChanged(int map, uint32_t mask, int mode);
    bool MapPatternChanged(int map, int isVector, int speedMode, double vel, double acc, double dec);
    void ForgetSentState();
    bool SetSpeedRatio(int axis, int which, float ratio);
    double GetSpeedRatio(int axis, int which);
    float ReadLatch(int axis, int latch);
    bool ApplyPciRunOptions(int axis, int flag);
    bool AxisMaskDone(uint32_t axisMask, int useRegister);
    bool AxisListDone(int count, const int32_t* list, int useRegister);

    // Digital I/O.
    bool GetDigitalInput(int channel);
    uint32_t GetDigitalInputs(int startChannel, int count);
    bool GetDigitalOutput(int channel);
    uint32_t GetDigitalOutputs(int startChannel, int count);
    void SetDigitalOutput(int channel, int on);
    void SetDigitalOutputs(int startChannel, int count, uint32_t word);
    void LoadOutputImage();
    void StoreOutputImage();
    uint32_t OutputImageWord(int w) const { return w >= 0 && w < 8 ? outputImage_[w] : 0; }
    // The image as the last LoadOutputImage read it (a search's start).
    uint32_t SearchStartWord(int w) const { return w >= 0 && w < 8 ? searchStart_[w] : 0; }

    // Errors.
    int MapDeviceError(int code);
    void ReportDeviceError(int code);
    void ReportAxisError(int16_t axis, int16_t reason);

    // List motion (list 0). itemLine is the line the item is tagged with
    // (the main task's line when a main task exists), readPosition the
    // tagging context's read position in the code.
    bool TagNextListItem(uint32_t itemLine, uint32_t readPosition);
    int GetListItemId(int running, int* result = nullptr);
    bool IsListActive();
    bool IsPciListActive();
    bool StartList();
    bool EndList();
    bool PauseList();
    bool ResumeList();
    bool SetNextItemId(int seqId);
    int GetRunItemParam(int paramIdx, int* result = nullptr);
    // physicalAxis < 0 stands for a missing context.
    double GetRunItemStartPos(int physicalAxis, int* error = nullptr);
    uint8_t GetListState();
    bool ListStateAboveTwo();

    // Spindle hooks.
    void SetSpinSpeed(int speed) { (void)speed; }
    int GetSpinSpeed() const { return 0; }

private:
    // The library of the configured platform, or none.
    const PciSdkFns* Pci() const;
    const DeviceLibraryFns* Dev() const;
    const PciSdkFns* PciForIo() const;
    bool InRange(int axis) const { return axis >= 0 && axis < axisCount_; }
    // One list status word; the PCI SDK and the device libraries number
    // them differently. False when no library is bound or it lacks the
    // read; rc is the read's result.
    bool ReadListStatus(int pciItem, int devItem, int& value, int& rc) const;
    // InRange, recording the invalid-axis run error when it is not.
    bool RequireAxis(int axis);
    // Runs f on the bound library's export table (the PCI SDK's before a
    // device library's); with neither bound, gives `unbound`.
    template <typename F>
    void OnBound(F&& f) const;
    template <typename R, typename F>
    R OnBound(R unbound, F&& f) const;
    // Reads the axis's speed pattern, lets edit change speed, acceleration
    // and deceleration, and writes it back under the platform's mode.
    template <typename Edit>
    bool EditSpeedPattern(int axis, int pciMode, int devMode, Edit edit);
    bool Searching() const;

    struct SentPattern {
        bool valid = false;
        double work = 0, acc = 0, dec = 0;
    };
    struct SentMap {
        bool valid = false, patternValid = false;
        uint32_t mask = 0;
        int mode = 0, isVector = 0, speedMode = 0;
        double vel = 0, acc = 0, dec = 0;
    };

    Runner& r_;
    SentPattern sentPattern_[kCommandedAxes];
    SentMap sentMap_;
    uint16_t platform_ = 0;
    uint8_t locked_ = 0;
    uint8_t deviceLoaded_[4] = {};
    int axisCount_ = 0;
    uint32_t outputImage_[8] = {};
    uint32_t searchStart_[8] = {};
};

} // namespace kadrun
