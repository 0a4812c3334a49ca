// The PCI family mm: exports and dispatch methods, generated from the SDK
// table and the membership in MmFamily.def. Only kind 1 serves it; anything
// else, or an empty slot, gives the member's failure value and calls nothing.
#include "KrxMmFamily.h"
#include "SdkImport.h"
#include "SdkSlots.h"

namespace {

#define MM_SLOT(Stem) krx::slotIndex(krx::kPciSdkNames, "pmx" #Stem)

#define MM_CHECK_SLOT_(R, Stem, Params, Args) \
  KRX_WHEN(MM_IS_MEMBER(Stem))(static_assert(MM_SLOT(Stem) >= 0, "pmx" #Stem " has a slot");)
MM_ROWS(MM_CHECK_SLOT_)
#undef MM_CHECK_SLOT_

#define MM_ONE_(R, Stem, Params, Args) KRX_WHEN(MM_IS_EXPORT(Stem))(+1)
static_assert(0 MM_ROWS(MM_ONE_) == 147, "the mm family has 147 exports");
#undef MM_ONE_
#define MM_ONE_(R, Stem, Params, Args) KRX_WHEN(MM_IS_DISPATCH_ONLY(Stem))(+1)
static_assert(0 MM_ROWS(MM_ONE_) == 5, "five mm dispatch methods have no export");
#undef MM_ONE_

}  // namespace

#define MM_DEFINE_METHOD_(R, Stem, Params, Args)                                          \
  R CSdkImport::mm##Stem Params {                                                         \
    if (!Loaded || Kind != SdkKindPci) return MM_FAILURE(R, Stem);                        \
    auto* fn = krx::slotFunction<pmxsdk::sig::Stem>(krx::pciSdk.slots[MM_SLOT(Stem)]);    \
    return fn ? fn Args : MM_FAILURE(R, Stem);                                            \
  }
#define MM_METHOD_(R, Stem, Params, Args) KRX_WHEN(MM_IS_MEMBER(Stem))(MM_DEFINE_METHOD_(R, Stem, Params, Args))
MM_ROWS(MM_METHOD_)
#undef MM_METHOD_
#undef MM_DEFINE_METHOD_

extern "C" {
#define MM_DEFINE_EXPORT_(R, Stem, Params, Args)  \
  R mm##Stem Params {                             \
    CSdkImport* obj = krx::currentImport();       \
    return obj ? obj->mm##Stem Args : MM_FAILURE(R, Stem); \
  }
#define MM_EXPORT_(R, Stem, Params, Args) KRX_WHEN(MM_IS_EXPORT(Stem))(MM_DEFINE_EXPORT_(R, Stem, Params, Args))
MM_ROWS(MM_EXPORT_)
#undef MM_EXPORT_
#undef MM_DEFINE_EXPORT_
}
