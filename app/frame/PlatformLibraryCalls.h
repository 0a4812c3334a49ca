#pragma once
// The calls the platform binding makes on the library selector and the
// status poller, in one place. The program uses the selector's library
// classes; tests put a recording stand-in in their place.
#include <cstdint>
#include <memory>

class PlatformLibraryCalls {
public:
    virtual ~PlatformLibraryCalls() = default;

    // CreateDeviceLib / RecreateDeviceLib of the selector: nonzero when made and bound.
    virtual int CreateDeviceLib(int sdkKind) = 0;
    virtual int RecreateDeviceLib(int sdkKind) = 0;

    // PCI.
    virtual void mmAdvGetNumAvailAxes(int* axisCount) = 0;
    virtual void mmCfgSetActSpdCheck(int enable, int ratio) = 0;
    // Networked.
    virtual int eGnLoad() = 0;
    virtual void eGnIsSearchedDevice(int* searched) = 0;
    virtual int eGnSearchDevice(int count, int timeoutMs, int reserved, int* nodeCount) = 0;
    virtual int eGnReSearchDevice(int count, int timeoutMs, int reserved, int* nodeCount) = 0;
    virtual void eGnTotalMotionChannel(int* axisCount) = 0;
    // The node table: an int32 count, then up to 255 records of 760 bytes.
    virtual void emAdvGetAllNodeInformation(void* table) = 0;
    virtual void eGnLocalAxis_Get(int axis, int* address, int* nodeId, int* channel, int* moduleIndex,
                                  int* channelInModule) = 0;
    // Writes 1 for an active node, 0 for a silent one; a failing call writes nothing.
    virtual void eGnNodeIsActive(int nodeId, int* active) = 0;
    // RTEX and MECHATROLINK-III.
    virtual void xGnLoadDevice(int reset, int* axisCount) = 0;
    virtual void cGnLoadDevice(int reset, int* axisCount) = 0;

    // The main window's commands. Each defaults to doing nothing with the
    // family's failure value, so a stand-in overrides only what it watches.
    // Servo and alarm-reset outputs of one axis: cm (PCI, networked), x, c.
    virtual int cmGnServoOn_Set(int axis, int level) { (void)axis, (void)level; return -1; }
    virtual int xGnSetServoOn(int axis, int level) { (void)axis, (void)level; return -2; }
    virtual int cGnSetServoOn(int axis, int level) { (void)axis, (void)level; return -2; }
    virtual int cmGnAlarmReset(int axis, int level) { (void)axis, (void)level; return -1; }
    virtual int xGnSetAlarmRes(int axis, int level) { (void)axis, (void)level; return -2; }
    virtual int cGnSetAlarmRes(int axis, int level) { (void)axis, (void)level; return -2; }
    // PCI: the text of a result code (NUL-terminated in size bytes); device reset.
    virtual int mmErrGetString(int code, char* buffer, int size) {
        (void)code;
        if (buffer && size > 0)
            buffer[0] = 0;
        return -2;
    }
    virtual int mmGnDeviceReset() { return -2; }
    // RTEX and MECHATROLINK-III board commands.
    virtual int xGnSetSimulMode(int axis, int mode) { (void)axis, (void)mode; return -2; }
    virtual int cGnSetSimulMode(int axis, int mode) { (void)axis, (void)mode; return -2; }
    virtual int xGnResetDevice(int mask) { (void)mask; return -2; }
    virtual int cGnResetDevice(int mask) { (void)mask; return -2; }
    virtual int xGnSetCommStates(int axis, int id, int value) { (void)axis, (void)id, (void)value; return -2; }
    virtual int cGnSetCommStates(int axis, int id, int value) { (void)axis, (void)id, (void)value; return -2; }
    // The common library's language mode (1 Korean, 0 English) and its text table.
    virtual void SetLanguageMode(int mode) { (void)mode; }
    virtual int StringLoad(int id, char* buffer, int size) {
        (void)id;
        if (buffer && size > 0)
            buffer[0] = 0;
        return 0;
    }

    // The status poller: hold it off the library (returns once no pass is
    // inside it), let it go again, stop it for good.
    virtual void HoldStatusPoller() = 0;
    virtual void ReleaseStatusPoller() = 0;
    virtual void StopStatusPoller() = 0;
};

// Size of the networked SDK's node table: a count and 255 records.
inline constexpr std::size_t NodeInfoRecordBytes = 760;
inline constexpr std::size_t NodeInfoTableBytes = 4 + 255 * NodeInfoRecordBytes;

// The calls in use; the selector's unless a test set others.
PlatformLibraryCalls& PlatformCalls();
// Replaces them (null: the selector's again); returns the previous ones.
std::unique_ptr<PlatformLibraryCalls> SetPlatformCalls(std::unique_ptr<PlatformLibraryCalls> calls);
