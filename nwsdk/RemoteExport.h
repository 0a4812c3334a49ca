#pragma once
// The one frame of every remote export: entry line, loaded check, the
// export's own checks, the transaction, outputs stored after the request
// mutex is released, exit line.
#include "CommandCodecs.h"
#include "DaemonLink.h"
#include "Log.h"

#include <functional>

namespace nwsdk {

struct RemoteSpec {
    const char* name;
    int level;
    uint32_t id;
    std::function<TraceArgs()> items;   // built only when the level passes
    std::function<int()> check = {};    // nonzero: that result, no exit line
    bool noLimit = false;               // the request asks the daemon to wait
    bool syncSleep = false;             // 10 ms before every attempt
    std::function<TraceArgs()> notLoadedItems = {}; // when the early exit lists fewer items
};

template <typename Reply>
int RunRemote(const RemoteSpec& call, const std::function<int(void*)>& write, Reply& data,
              const std::function<void(const Reply&)>& store, const std::function<void()>& after = {}) {
    if (g_Log.Passes(call.level)) TraceLine(call.level, TraceEntry(call.name, call.items()));
    if (!g_pClientSession) {
        if (g_Log.Passes(call.level))
            TraceLine(call.level, TraceExit(call.name, (call.notLoadedItems ? call.notLoadedItems : call.items)(),
                                            ER_NOT_LOADED, false));
        return ER_NOT_LOADED;
    }
    if (call.check)
        if (const int c = call.check()) return c;
    const CommandInfo* row = FindCommand(call.id);
    const int r = DaemonTransaction(
        call.id, write, [&](const void* p) { row->readReply(p, &data); }, call.noLimit, call.syncSleep);
    if (r != 0) return r;
    if (after) after();
    if (store) store(data);
    if (g_Log.Passes(call.level)) TraceLine(call.level, TraceExit(call.name, call.items(), data.ReturnValue, true));
    return data.ReturnValue;
}

inline bool BadNode(int node) { return node < 1 || node > 254; }

} // namespace nwsdk
