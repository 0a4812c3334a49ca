#pragma once
// The family steps of the table's rows marked Hook: each export's generated
// definition runs nwsdk::hook::<Export> with its arguments, and its family
// file defines the step. A step whose parameters differ from its row does
// not link.
#include "NodeInfo.h"

namespace nwsdk::hook {

#define NWSDK_HOOK_DECLARE_Hook(Ex, Params) int Ex Params;
#define NWSDK_HOOK_DECLARE_NoHook(Ex, Params)
#define NWSDK_HOOK_DECLARE_Core(Ex, Params)
#define NWSDK_ROW(Kind, Id, Ex, Stem, Fam, Lvl, Chk, ChkArg, Shape, Hook, Waits, WaitsWhen, WS, WO, RS, RO, QB, PB, \
                  Params, Args)                                                                                    \
    NWSDK_HOOK_DECLARE_##Hook(Ex, Params)
#include "CommandTable.def"
#undef NWSDK_ROW

} // namespace nwsdk::hook
