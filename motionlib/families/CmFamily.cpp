// The common family cm: exports and dispatch methods, generated from
// CM_MEMBERS. Kind 0 calls the networked SDK, kind 1 the PCI board SDK;
// anything else, or an empty slot, gives -1 and calls nothing.
#include "KrxCmFamily.h"
#include "SdkImport.h"
#include "SdkSlots.h"

namespace {

// Slot lookups at compile time: member Stem binds nwm plus Stem in the networked table, and pmx
// plus PmxStem in the PCI table.
#define CM_NW_SLOT(Stem) krx::slotIndex(krx::kNetworkSdkNames, "nwm" #Stem)
#define CM_PMX_SLOT(PmxStem) krx::slotIndex(krx::kPciSdkNames, "pmx" #PmxStem)

// A name missing from its table would give slot -1; these assertions stop the build rather than
// let a method index slots[-1].
#define CM_CHECK_SLOTS_(Stem, Params, Args, PmxStem, PmxArgs, NwArgs) \
  static_assert(CM_NW_SLOT(Stem) >= 0, "nwm" #Stem " has a slot");   \
  static_assert(CM_PMX_SLOT(PmxStem) >= 0, "pmx" #PmxStem " has a slot");
CM_MEMBERS(CM_CHECK_SLOTS_)
#undef CM_CHECK_SLOTS_

constexpr int kCmFailure = -1;

}  // namespace

// Each method checks Loaded first, then picks the SDK by Kind and reads the slot without ordering.
// The two SDKs take different argument lists, NwArgs and PmxArgs, built from the same parameters.
// Kinds 2 and 3 give -1 even when loaded.
#define CM_DEFINE_METHOD_(Stem, Params, Args, PmxStem, PmxArgs, NwArgs)                          \
  int CSdkImport::cm##Stem Params {                                                              \
    if (!Loaded) return kCmFailure;                                                              \
    if (Kind == SdkKindNetwork) {                                                                \
      auto* fn = krx::slotFunction<nwsdk::sig::nwm##Stem>(krx::networkSdk.slots[CM_NW_SLOT(Stem)]); \
      return fn ? fn NwArgs : kCmFailure;                                                        \
    }                                                                                            \
    if (Kind == SdkKindPci) {                                                                    \
      auto* fn = krx::slotFunction<pmxsdk::sig::PmxStem>(krx::pciSdk.slots[CM_PMX_SLOT(PmxStem)]); \
      return fn ? fn PmxArgs : kCmFailure;                                                       \
    }                                                                                            \
    return kCmFailure;                                                                           \
  }
CM_MEMBERS(CM_DEFINE_METHOD_)
#undef CM_DEFINE_METHOD_

extern "C" {
// The export forwards its arguments to the current object's method. Before LoadDll or after
// UnLoadDll there is no current object, and it returns -1.
#define CM_DEFINE_EXPORT_(Stem, Params, Args, PmxStem, PmxArgs, NwArgs) \
  int cm##Stem Params {                                                 \
    CSdkImport* obj = krx::currentImport();                             \
    return obj ? obj->cm##Stem Args : kCmFailure;                       \
  }
CM_MEMBERS(CM_DEFINE_EXPORT_)
#undef CM_DEFINE_EXPORT_
}
