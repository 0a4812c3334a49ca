// The exports of the motion and I/O families, generated from the rows of
// CommandTable.def: a remote row without a hook is the one remote frame
// around its command's writer and reader; a row with a hook (remote exports
// with a step of their own, local and composite exports) runs its family's
// step. The core's own rows (load, general, utility) are defined by the core.
#include "CommandCodecs.h"
#include "DaemonLink.h"
#include "ExportHooks.h"
#include "NwSdkExports.h"
#include "RemoteExport.h"

#include "AxioraHost.h"

#include <cstring>
#include <string>

using namespace nwsdk;

namespace {

// One per generated export, built once in a function-local static. shortShape is set when the
// row's Shape is Short, and silent when it is None.
struct GeneratedSpec {
    const char* name;
    int level;
    uint32_t id;
    CommandCheck check;
    bool shortShape;
    bool silent;
};

// Runs the remote frame in a fixed order: entry line, loaded check, null outputs, node or map
// check, transaction, store, then exit line. Trace items are built only when the export is not
// silent and its level passes.
template <typename Reply>
int runGenerated(const GeneratedSpec& s, const std::function<TraceArgs()>& items, bool nullOutput, int checked,
                 bool noLimit, const std::function<int(void*)>& write, Reply& data,
                 const std::function<void(const Reply&)>& store) {
    const bool traced = !s.silent && g_Log.Passes(s.level);
    if (traced) TraceLine(s.level, TraceEntry(s.name, items()));
    if (!g_pClientSession) {
        // A short-shaped export lists no items on this early exit line.
        if (traced) TraceLine(s.level, TraceExit(s.name, s.shortShape ? TraceArgs() : items(), ER_NOT_LOADED, false));
        return ER_NOT_LOADED;
    }
    // nullOutput arrives as false followed by one "|| out == nullptr" per output. Because it is
    // tested after the loaded check, an unloaded library reports ER_NOT_LOADED even when outputs
    // are null.
    if (nullOutput) return ER_INVALID_ARGUMENT;
    // For Node and NodeMap checks, checked is a node id and must lie in 1..254. This error returns
    // without an exit line.
    if ((s.check == CommandCheck::Node || s.check == CommandCheck::NodeMap) && BadNode(checked)) return ER_INVALID_NODE_ID;
    // A map index must lie in 0..63; for example, 64 returns ER_INVALID_MAP_INDEX. Unlike the node
    // error, this one writes an exit line.
    if (s.check == CommandCheck::Map && (checked < 0 || checked > 63)) {
        if (traced) TraceLine(s.level, TraceExit(s.name, items(), ER_INVALID_MAP_INDEX, false));
        return ER_INVALID_MAP_INDEX;
    }
    const CommandInfo* row = FindCommand(s.id);
    // The command's row decodes the reply into data. A nonzero transaction result is returned as
    // is, with no outputs stored and no exit line.
    const int r = DaemonTransaction(s.id, write, [&](const void* p) { row->readReply(p, &data); }, noLimit);
    if (r != 0) return r;
    store(data);
    // The last argument is true unless the export is short-shaped. The result is the daemon's
    // ReturnValue.
    if (traced) TraceLine(s.level, TraceExit(s.name, items(), data.ReturnValue, !s.shortShape));
    return data.ReturnValue;
}

// The catch path of NoHook exports reports ER_INVALID_ARGUMENT and a debug line, rather than
// RunExport's -100.
int exportFailed(const char* name) {
    std::string text = std::string("[nwSDKDLL] ") + name + ": unexpected failure\n";
    axHostDebugOutput(text.c_str());
    return ER_INVALID_ARGUMENT;
}

} // namespace

// Each row item is (Dir, T, N, F, S). Inputs and lists become trace items; outputs use Out when S
// is set and OutPlain otherwise; NODE outputs are not traced.
#define NWSDK_ITEM(Dir, T, N, F, S) NWSDK_ITEM_##Dir##_##T(N, S)
#define NWSDK_ITEM_In_I32(N, S) t.In(#N, int32_t(N));
#define NWSDK_ITEM_In_U32(N, S) t.In(#N, uint32_t(N));
#define NWSDK_ITEM_In_F64(N, S) t.In(#N, double(N));
#define NWSDK_ITEM_List_I32A(N, S) t.List(#N, N);
#define NWSDK_ITEM_List_F64A(N, S) t.List(#N, N);
#define NWSDK_ITEM_Out_I32(N, S) S ? t.Out(#N, N) : t.OutPlain(#N, N);
#define NWSDK_ITEM_Out_U32(N, S) S ? t.Out(#N, N) : t.OutPlain(#N, N);
#define NWSDK_ITEM_Out_F64(N, S) S ? t.Out(#N, N) : t.OutPlain(#N, N);
#define NWSDK_ITEM_Out_NODE(N, S)

#define NWSDK_NULLOUT(Dir, T, N, F, S) NWSDK_NULLOUT_##Dir(N)
#define NWSDK_NULLOUT_In(N)
#define NWSDK_NULLOUT_List(N)
#define NWSDK_NULLOUT_Out(N) || N == nullptr

// Passes every input and list, each with a leading comma, to the request writer. Outputs are left
// out.
#define NWSDK_REQARG(Dir, T, N, F, S) NWSDK_REQARG_##Dir(N)
#define NWSDK_REQARG_In(N) , N
#define NWSDK_REQARG_List(N) , N
#define NWSDK_REQARG_Out(N)

// Copies reply field F into the caller's output after success. NODE outputs copy the whole field,
// sizeof d.F bytes.
#define NWSDK_STORE(Dir, T, N, F, S) NWSDK_STORE_##Dir(T, N, F)
#define NWSDK_STORE_In(T, N, F)
#define NWSDK_STORE_List(T, N, F)
#define NWSDK_STORE_Out(T, N, F) NWSDK_STORE_OUT_##T(N, F)
#define NWSDK_STORE_OUT_I32(N, F) *N = d.F;
#define NWSDK_STORE_OUT_U32(N, F) *N = d.F;
#define NWSDK_STORE_OUT_F64(N, F) *N = d.F;
#define NWSDK_STORE_OUT_NODE(N, F) std::memcpy(N, &d.F, sizeof d.F);

#define NWSDK_DEFINE_Core(Ex, Id, Lvl, Chk, ChkArg, Shape, WS, RS, Waits, Params, Args)
// Forwards to hook::Ex with the same arguments. An exception from the hook gives -100.
#define NWSDK_DEFINE_Hook(Ex, Id, Lvl, Chk, ChkArg, Shape, WS, RS, Waits, Params, Args) \
    NWSDK_CHECK_SIGNATURE(Ex);                                                          \
    extern "C" int Ex Params {                                                          \
        return RunExport([&] { return hook::Ex Args; });                                \
    }
// The Waits parameter receives the row's WaitsWhen column, not its Waits column. ChkArg is passed
// as int for the node or map check.
#define NWSDK_DEFINE_NoHook(Ex, Id, Lvl, Chk, ChkArg, Shape, WS, RS, Waits, Params, Args)                       \
    NWSDK_CHECK_SIGNATURE(Ex);                                                                                   \
    extern "C" int Ex Params {                                                                                   \
        try {                                                                                                    \
            static const GeneratedSpec call {#Ex, Lvl, Id, CommandCheck::Chk, std::string(#Shape) == "Short",    \
                                             std::string(#Shape) == "None"};                                   \
            const auto items = [&] {                                                                             \
                TraceArgs t;                                                                                     \
                NWSDK_ARGS_##Ex(NWSDK_ITEM) return t;                                                            \
            };                                                                                                   \
            RS##Reply data {};                                                                                   \
            return runGenerated<RS##Reply>(                                                                      \
                call, items, false NWSDK_ARGS_##Ex(NWSDK_NULLOUT), int(ChkArg), Waits,                          \
                [&](void* b) { return Write##WS##Request(b NWSDK_ARGS_##Ex(NWSDK_REQARG)); }, data,              \
                [&]([[maybe_unused]] const RS##Reply& d) { NWSDK_ARGS_##Ex(NWSDK_STORE) });                      \
        } catch (...) {                                                                                          \
            return exportFailed(#Ex);                                                                            \
        }                                                                                                        \
    }
// First pass over the table: each row defines its export according to its Hook column.
#define NWSDK_ROW(Kind, Id, Ex, Stem, Fam, Lvl, Chk, ChkArg, Shape, Hook, Waits, WaitsWhen, WS, WO, RS, RO, QB, PB, \
                  Params, Args)                                                                                    \
    NWSDK_DEFINE_##Hook(Ex, Id, Lvl, Chk, ChkArg, Shape, WS, RS, WaitsWhen, Params, Args)
#include "CommandTable.def"
#undef NWSDK_ROW

// Each row lists as many parameters as its export takes.
namespace {
// Counts the parameters of a function type.
template <typename F>
struct Arity;
template <typename R, typename... A>
struct Arity<R(A...)> {
    static constexpr int value = sizeof...(A);
};
} // namespace
// Each row item adds +1. For example, three items give 0 +1 +1 +1 = 3, which is compared with the
// declared export's parameter count.
#define NWSDK_COUNT_ARG(...) +1
// Second pass over the table: each row is redefined to check only its parameter count.
#define NWSDK_ROW(Kind, Id, Ex, Stem, Fam, Lvl, Chk, ChkArg, Shape, Hook, Waits, WaitsWhen, WS, WO, RS, RO, QB, PB, \
                  Params, Args)                                                                                    \
    static_assert(Arity<decltype(::Ex)>::value == 0 NWSDK_ARGS_##Ex(NWSDK_COUNT_ARG), #Ex ": its row lists other parameters");
#include "CommandTable.def"
#undef NWSDK_ROW
#undef NWSDK_COUNT_ARG
