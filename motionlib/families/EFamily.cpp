// The networked family e: exports and dispatch methods, generated from the
// networked SDK table and the export names in EFamily.def. Only kind 0 serves
// it; anything else, or an empty slot, gives -2 and calls nothing.
#include "KrxEFamily.h"
#include "SdkImport.h"
#include "SdkSlots.h"

namespace {

#define E_SLOT(Name) krx::slotIndex(krx::kNetworkSdkNames, #Name)

#define E_CHECK_SLOT_(R, Name, Params, Args) \
  KRX_WHEN(E_IS_MEMBER(Name))(static_assert(E_SLOT(Name) >= 0, #Name " has a slot");)
E_ROWS(E_CHECK_SLOT_)
#undef E_CHECK_SLOT_

#define E_ONE_(R, Name, Params, Args) KRX_WHEN(E_IS_MEMBER(Name))(+1)
static_assert(0 E_ROWS(E_ONE_) + 1 == 58, "the e family has 58 exports");
#undef E_ONE_

constexpr int kEFailure = -2;

// eGnDebugMode's slot: no binding table names it, so nothing ever fills it.
constinit std::atomic<void*> g_debugModeSlot{nullptr};

}  // namespace

#define E_DEFINE_METHOD_(R, Name, Params, Args)                                          \
  R CSdkImport::E_NAME(Name) Params {                                                    \
    if (!Loaded || Kind != SdkKindNetwork) return kEFailure;                             \
    auto* fn = krx::slotFunction<nwsdk::sig::Name>(krx::networkSdk.slots[E_SLOT(Name)]); \
    return fn ? fn Args : kEFailure;                                                     \
  }
#define E_METHOD_(R, Name, Params, Args) KRX_WHEN(E_IS_MEMBER(Name))(E_DEFINE_METHOD_(R, Name, Params, Args))
E_ROWS(E_METHOD_)
#undef E_METHOD_
#undef E_DEFINE_METHOD_

int CSdkImport::eGnDebugMode(int Word0, int Word1) {
  if (!Loaded || Kind != SdkKindNetwork) return kEFailure;
  auto* fn = krx::slotFunction<int(int, int)>(g_debugModeSlot);
  return fn ? fn(Word0, Word1) : kEFailure;
}

extern "C" {
#define E_DEFINE_EXPORT_(R, Name, Params, Args)     \
  R E_NAME(Name) Params {                           \
    CSdkImport* obj = krx::currentImport();         \
    return obj ? obj->E_NAME(Name) Args : kEFailure; \
  }
#define E_EXPORT_(R, Name, Params, Args) KRX_WHEN(E_IS_MEMBER(Name))(E_DEFINE_EXPORT_(R, Name, Params, Args))
E_ROWS(E_EXPORT_)
#undef E_EXPORT_
#undef E_DEFINE_EXPORT_

int eGnDebugMode(int Word0, int Word1) {
  CSdkImport* obj = krx::currentImport();
  return obj ? obj->eGnDebugMode(Word0, Word1) : kEFailure;
}
}
