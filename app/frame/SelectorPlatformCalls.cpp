/*
 * Binds the PlatformLibraryCalls interface to the real library classes. Each override forwards its
 * arguments unchanged to a static call of CPmxLib, CNwLib, CCxLib, CCcLib or CKrxLibBase, or to
 * the global function of the same name. A family compiled out by SELLIB_HAS_MM or SELLIB_HAS_E
 * either ignores its arguments or returns -2 and leaves its outputs unwritten; without
 * SELLIB_HAS_CM the cm calls get no override here. InstallSelectorAndPoller hands one instance to
 * SetPlatformCalls and sets the maker of the base page. Destroying the instance stops the poller
 * before the device libraries are released.
 */
#include "SelectorPlatformCalls.h"

#include "AppForms.h"
#include "PlatformBaseForm.h"
#include "PollHoldOff.h"
#include "SelLib.h"
#include "StatusPoller.h"

namespace {

class SelectorCalls final : public PlatformLibraryCalls {
public:
    ~SelectorCalls() override {
        // The library may only go once no pass can reach it.
        StopPollerOfHolder();
        // This comes second because a poller pass still running would otherwise call into
        // libraries that are already gone.
        ReleaseDeviceLibs();
    }
    int CreateDeviceLib(int kind) override { return ::CreateDeviceLib(kind); }
    int RecreateDeviceLib(int kind) override { return ::RecreateDeviceLib(kind); }

    // Without SELLIB_HAS_MM the count is left as the caller set it, so callers should set it
    // before the call.
    void mmAdvGetNumAvailAxes(int* axisCount) override {
#if SELLIB_HAS_MM
        CPmxLib::mmAdvGetNumAvailAxes(axisCount);
#else
        (void)axisCount;
#endif
    }
    void mmCfgSetActSpdCheck(int enable, int ratio) override {
#if SELLIB_HAS_MM
        CPmxLib::mmCfgSetActSpdCheck(enable, ratio);
#else
        (void)enable, (void)ratio;
#endif
    }
#if SELLIB_HAS_E
    int eGnLoad() override { return CNwLib::eGnLoad(); }
    void eGnIsSearchedDevice(int* searched) override { CNwLib::eGnIsSearchedDevice(searched); }
    int eGnSearchDevice(int count, int timeoutMs, int reserved, int* nodeCount) override {
        return CNwLib::eGnSearchDevice(count, timeoutMs, reserved, nodeCount);
    }
    int eGnReSearchDevice(int count, int timeoutMs, int reserved, int* nodeCount) override {
        return CNwLib::eGnReSearchDevice(count, timeoutMs, reserved, nodeCount);
    }
    void eGnTotalMotionChannel(int* axisCount) override { CNwLib::eGnTotalMotionChannel(axisCount); }
    // LastParam yields the pointee type of the library function's last parameter. The void pointer
    // is cast to exactly the table type the library writes, so the caller must pass storage of
    // that type.
    void emAdvGetAllNodeInformation(void* table) override {
        using Table = pollerdetail::LastParam<decltype(&CNwLib::emAdvGetAllNodeInformation)>::type;
        CNwLib::emAdvGetAllNodeInformation(static_cast<Table*>(table));
    }
    void eGnLocalAxis_Get(int axis, int* address, int* nodeId, int* channel, int* moduleIndex,
                          int* channelInModule) override {
        CNwLib::eGnLocalAxis_Get(axis, address, nodeId, channel, moduleIndex, channelInModule);
    }
    void eGnNodeIsActive(int nodeId, int* active) override { CNwLib::eGnNodeIsActive(nodeId, active); }
#else
    // The networked family is not in the common library yet: its failure value.
    int eGnLoad() override { return -2; }
    // These empty versions leave every output untouched, so the caller reads back its own starting
    // values.
    void eGnIsSearchedDevice(int*) override {}
    int eGnSearchDevice(int, int, int, int*) override { return -2; }
    int eGnReSearchDevice(int, int, int, int*) override { return -2; }
    void eGnTotalMotionChannel(int*) override {}
    void emAdvGetAllNodeInformation(void*) override {}
    void eGnLocalAxis_Get(int, int*, int*, int*, int*, int*) override {}
    void eGnNodeIsActive(int, int*) override {}
#endif
    void xGnLoadDevice(int reset, int* axisCount) override { CCxLib::xGnLoadDevice(reset, axisCount); }
    void cGnLoadDevice(int reset, int* axisCount) override { CCcLib::cGnLoadDevice(reset, axisCount); }

#if SELLIB_HAS_CM
    // These two exist only with SELLIB_HAS_CM; without it the class does not override them.
    int cmGnServoOn_Set(int axis, int level) override { return CKrxLibBase::cmGnServoOn_Set(axis, level); }
    int cmGnAlarmReset(int axis, int level) override { return CKrxLibBase::cmGnAlarmReset(axis, level); }
#endif
#if SELLIB_HAS_MM
    int mmErrGetString(int code, char* buffer, int size) override {
        return CPmxLib::mmErrGetString(code, buffer, size);
    }
    int mmGnDeviceReset() override { return CPmxLib::mmGnDeviceReset(); }
#endif
    int xGnSetServoOn(int axis, int level) override { return CCxLib::xGnSetServoOn(axis, level); }
    int cGnSetServoOn(int axis, int level) override { return CCcLib::cGnSetServoOn(axis, level); }
    int xGnSetAlarmRes(int axis, int level) override { return CCxLib::xGnSetAlarmRes(axis, level); }
    int cGnSetAlarmRes(int axis, int level) override { return CCcLib::cGnSetAlarmRes(axis, level); }
    int xGnSetSimulMode(int axis, int mode) override { return CCxLib::xGnSetSimulMode(axis, mode); }
    int cGnSetSimulMode(int axis, int mode) override { return CCcLib::cGnSetSimulMode(axis, mode); }
    int xGnResetDevice(int mask) override { return CCxLib::xGnResetDevice(mask); }
    int cGnResetDevice(int mask) override { return CCcLib::cGnResetDevice(mask); }
    int xGnSetCommStates(int axis, int id, int value) override { return CCxLib::xGnSetCommStates(axis, id, value); }
    int cGnSetCommStates(int axis, int id, int value) override { return CCcLib::cGnSetCommStates(axis, id, value); }
    void SetLanguageMode(int mode) override { ::SetLanguageMode(mode); }
    int StringLoad(int id, char* buffer, int size) override { return ::StringLoad(id, buffer, size); }

    void HoldStatusPoller() override { ::HoldStatusPoller(); }
    void ReleaseStatusPoller() override { ::ReleaseStatusPoller(); }
    // This takes the same path the destructor uses, not the id-based StopStatusPoller, which needs
    // a timer id that this interface does not carry.
    void StopStatusPoller() override { StopPollerOfHolder(); }
};

} // namespace

// Each call returns a new instance that the caller owns.
std::unique_ptr<PlatformLibraryCalls> MakeSelectorPlatformCalls() {
    return std::make_unique<SelectorCalls>();
}

void InstallSelectorAndPoller() {
    SetPlatformCalls(MakeSelectorPlatformCalls());
    // Only the maker is stored here, so no page exists until the form maker asks for one.
    // FormCreate runs on each new page before ownership passes out as a plain QWidget.
    AppForms::MakeBasePage = [] {
        auto base = std::make_unique<TPlatformBaseForm>(nullptr, true);
        base->FormCreate();
        return std::unique_ptr<QWidget>(std::move(base));
    };
}
