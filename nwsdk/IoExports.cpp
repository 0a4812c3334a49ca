// The I/O reads answered from the shared status area (digital states,
// counts, analog digits) and the raw packet of the advanced family.
#include "DaemonLink.h"
#include "ExportHooks.h"
#include "NwSDKDLLApp.h"
#include "NwSdkExports.h"
#include "RemoteExport.h"

#include <mutex>

using namespace nwsdk;

namespace {

constexpr int kLastDioChannel = kDioWordCount * 32 - 1;
constexpr int kLastValueChannel = kAnalogChannelCount - 1;

// The traced forms stay out of the polling path.
template <typename Items>
[[gnu::noinline, gnu::cold]] void entryLine(const char* name, const Items& items) {
    TraceLine(kTraceIo, TraceEntry(name, items()));
}
template <typename Items>
[[gnu::noinline, gnu::cold]] void exitLine(const char* name, const Items& items, int rv, bool data) {
    TraceLine(kTraceIo, TraceExit(name, items(), rv, data));
}

// Entry line, loaded check with its line, the export's checks (no line),
// the read of the status view. The exit line is the caller's. Templates,
// not std::function: a poll allocates nothing.
template <typename Items, typename Check, typename Read>
int localRead(const char* name, const Items& items, const Check& check, const Read& read) {
    if (g_Log.Passes(kTraceIo)) entryLine(name, items);
    if (!g_pClientSession) {
        if (g_Log.Passes(kTraceIo)) exitLine(name, items, ER_NOT_LOADED, false);
        return ER_NOT_LOADED;
    }
    if (const int c = check()) return c;
    // The lock-free view, which an unload waits for.
    const StatusRead status;
    const _SHARED_STATUS* view = status.view();
    if (!view) return ER_SHARED_MEMORY_OPEN_ERROR;
    read(SharedStatusReader(view));
    return 0;
}

bool badValueChannel(int channel) { return channel < 0 || channel > kLastValueChannel; }

// One test for a run: both ends inside the region, 0..32 channels.
bool badDioRun(int first, int count, const int* out) {
    // With the first two bounds the sum cannot wrap.
    return !out || uint32_t(count) > 32u || uint32_t(first) > uint32_t(kLastDioChannel) ||
           uint32_t(first) + uint32_t(count) > uint32_t(kLastDioChannel) + 1u;
}

} // namespace


namespace nwsdk::hook {

int nwc_Get(int Channel, int* Count) {
    return RunExport([&] {
        // A count poll logs its entry only.
        return localRead(
            "nwc_Get", [&] { return TraceArgs().In("Channel", Channel).Out("Count", Count); },
            [&] { return (badValueChannel(Channel) || !Count) ? int(ER_INVALID_ARGUMENT) : 0; },
            [&](const SharedStatusReader& r) { *Count = r.CounterValue(Channel); });
    });
}

int nwaiDigit_Get(int Channel, int* Digit) {
    return RunExport([&] {
        auto items = [&] { return TraceArgs().In("Channel", Channel).Out("Digit", Digit); };
        const int r = localRead(
            "nwaiDigit_Get", items,
            [&] { return (badValueChannel(Channel) || !Digit) ? int(ER_INVALID_ARGUMENT) : 0; },
            [&](const SharedStatusReader& s) { *Digit = s.AiValue(Channel); });
        if (r == 0 && g_Log.Passes(kTraceIo)) exitLine("nwaiDigit_Get", items, 0, true);
        return r;
    });
}

int nwdioOne_Get(int Channel, int* State) {
    return RunExport([&] {
        auto items = [&] { return TraceArgs().In("Channel", Channel).Out("State", State); };
        // The channel is bounded so the word index stays inside the area.
        const int r = localRead(
            "nwdioOne_Get", items,
            [&] { return (!State || Channel < 0 || Channel > kLastDioChannel) ? int(ER_INVALID_ARGUMENT) : 0; },
            [&](const SharedStatusReader& s) { *State = s.DioBit(Channel); });
        if (r == 0 && g_Log.Passes(kTraceIo)) exitLine("nwdioOne_Get", items, 0, false);
        return r;
    });
}

// The full form: entry line, the checks in order with their codes, exit line.
[[gnu::noinline, gnu::cold]] int dioMultiChecked(int IniChan, int NumChan, int* States) {
    auto items = [=] { return TraceArgs().In("IniChan", IniChan).In("NumChan", NumChan).Out("States", States); };
    const int r = localRead(
        "nwdioMulti_Get", items, [=] { return badDioRun(IniChan, NumChan, States) ? int(ER_INVALID_ARGUMENT) : 0; },
        [=](const SharedStatusReader& s) { *States = int(s.DioRun(IniChan, NumChan)); });
    if (r == 0 && g_Log.Passes(kTraceIo)) exitLine("nwdioMulti_Get", items, 0, false);
    return r;
}

int nwdioMulti_Get(int IniChan, int NumChan, int* States) {
    // A poll with the log silent and good arguments takes one branch and the
    // two word loads; anything else (a line to write, an error code to pick,
    // a read that needs a fence of its own) goes the full way.
    if (StatusReaderSlot* slot = StatusRead::ThreadSlot()) [[likely]] {
        const StatusRead status(slot);
        const _SHARED_STATUS* view = status.view();
        if (!g_Log.Passes(kTraceIo) && g_pClientSession && view && !badDioRun(IniChan, NumChan, States)) [[likely]] {
            *States = int(SharedStatusReader(view).DioRun(IniChan, NumChan));
            return 0;
        }
    }
    return dioMultiChecked(IniChan, NumChan, States);
}

int nwmAdvManualPacket(int NodeID, int CommandNo, const double* SendBuffer, int NumSendData, double* RecvBuffer,
                       int NumRecvData, int SendFlag, int RecvFlag) {
    return RunExport([&] {
        const char* name = "nwmAdvManualPacket";
        auto items = [&] {
            return TraceArgs().In("NodeID", NodeID).In("CommandNo", CommandNo).List("SendBuffer", SendBuffer)
                .In("NumSendData", NumSendData).Out("RecvBuffer", RecvBuffer).In("NumRecvData", NumRecvData)
                .In("SendFlag", SendFlag).In("RecvFlag", RecvFlag);
        };
        if (g_Log.Passes(kTraceMotion)) TraceLine(kTraceMotion, TraceEntry(name, items()));
        if (!g_pClientSession) {
            if (g_Log.Passes(kTraceMotion)) TraceLine(kTraceMotion, TraceExit(name, items(), ER_NOT_LOADED, false));
            return int(ER_NOT_LOADED);
        }
        if (BadNode(NodeID)) return int(ER_INVALID_NODE_ID);
        // Both buffers hold 32 values; larger counts would run past them.
        if (NumSendData > kListElements || NumRecvData > kListElements) return int(ER_INVALID_ARGUMENT);
        if ((NumSendData > 0 && !SendBuffer) || (NumRecvData > 0 && !RecvBuffer)) return int(ER_INVALID_ARGUMENT);

        MAdvManualPacketReply data {};
        int result = 0;
        {
            RequestLock lock;
            if (const int r = lock.Result()) return r;
            if (NumSendData > 0) {
                double values[kListElements] = {};
                for (int i = 0; i < NumSendData; ++i) values[i] = SendBuffer[i];
                const CommandInfo* row = FindCommand(0x1000161);
                result = DaemonTransaction(
                    0x1000161,
                    [&](void* b) {
                        return WriteMAdvManualPacketRequest(b, NodeID, CommandNo, values, NumSendData, NumRecvData,
                                                            SendFlag, RecvFlag);
                    },
                    [&](const void* p) { row->readReply(p, &data); });
            }
        }
        if (NumSendData <= 0) {
            if (g_Log.Passes(kTraceMotion)) TraceLine(kTraceMotion, TraceExit(name, items(), -1, false));
            return -1;
        }
        if (result != 0) return result;
        for (int i = 0; i < NumRecvData; ++i) RecvBuffer[i] = data.RecvBuffer[i];
        if (g_Log.Passes(kTraceMotion)) TraceLine(kTraceMotion, TraceExit(name, items(), data.ReturnValue, true));
        return int(data.ReturnValue);
    });
}

} // namespace nwsdk::hook
