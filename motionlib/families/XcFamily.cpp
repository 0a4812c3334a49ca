// The device families x (kind 2) and c (kind 3): exports and dispatch methods,
// all generated from XC_STEMS.
#include "KrxXcFamily.h"
#include "SdkImport.h"
#include "SdkSlots.h"

#include <type_traits>

namespace {

// The bound device function of each stem.
namespace xcsig {
// Each stem's function type, used to read its slot; x and c share it because both device kinds
// bind the same name table.
#define XC_SIG_(R, Stem, Params, Args) using Stem = R Params;
XC_STEMS(XC_SIG_)
#undef XC_SIG_
} // namespace xcsig

// Every stem must name a slot in the device table; this is checked when the code is built.
#define XC_SLOT(Stem) krx::slotIndex(krx::kDeviceLibraryNames, #Stem)
#define XC_CHECK_SLOT_(R, Stem, Params, Args) static_assert(XC_SLOT(Stem) >= 0, #Stem " has a slot");
XC_STEMS(XC_CHECK_SLOT_)
#undef XC_CHECK_SLOT_

// One slot per stem and one stem per slot.
#define XC_ONE_(...) +1
static_assert(0 XC_STEMS(XC_ONE_) == krx::kDeviceLibraryNameCount);
#undef XC_ONE_

// Calls slot Slot of binding when obj is loaded for kind and the slot is filled. A stem marked
// NeverCalled compiles to the failure path only. Void functions return nothing either way; the
// others fail with -2.
template <typename Sig, typename Result, std::size_t Slot, bool NeverCalled, std::size_t N,
          typename... A>
inline Result forwardDevice(const CSdkImport& obj, int kind, const krx::KindBinding<N>& binding,
                            [[maybe_unused]] A... args) noexcept {
    if constexpr (!NeverCalled) {
        if (obj.Loaded && obj.Kind == kind) {
            if (Sig* fn = krx::slotFunction<Sig>(binding.slots[Slot])) {
                if constexpr (std::is_void_v<Result>) {
                    fn(args...);
                    return;
                } else {
                    return fn(args...);
                }
            }
        }
    }
    if constexpr (!std::is_void_v<Result>)
        return -2;
}

} // namespace

// Each stem yields two methods that share one slot index: x checks kind 2 against rtexLibrary, and
// c checks kind 3 against mechLibrary. KRX_MORE_ARGS appends Args, so a stem with () passes none.
#define XC_DEFINE_METHOD_(Prefix, Kind, Binding, Stem, Params, Args) \
    XC_RESULT(Stem) CSdkImport::Prefix##Stem Params { \
        return forwardDevice<xcsig::Stem, XC_RESULT(Stem), XC_SLOT(Stem), XC_NEVER_CALLED(Stem)>( \
            *this, Kind, Binding KRX_MORE_ARGS Args); \
    }

// Without a current object, the export returns XC_FAIL for the stem instead of calling anything.
#define XC_DEFINE_EXPORT_(Prefix, Stem, Params, Args) \
    XC_RESULT(Stem) Prefix##Stem Params { \
        CSdkImport* obj = krx::currentImport(); \
        if (!obj) \
            return XC_FAIL(Stem); \
        return obj->Prefix##Stem Args; \
    }

#define XC_DEFINE_(R, Stem, Params, Args) \
    XC_DEFINE_METHOD_(x, SdkKindRtex, krx::rtexLibrary, Stem, Params, Args) \
    XC_DEFINE_METHOD_(c, SdkKindMech, krx::mechLibrary, Stem, Params, Args)
XC_STEMS(XC_DEFINE_)
#undef XC_DEFINE_

extern "C" {
// Only stems that XC_IF_EXPORTED keeps get x and c exports; the others exist only as methods.
#define XC_DEFINE_EXPORTS_(R, Stem, Params, Args) \
    XC_IF_EXPORTED(Stem)(XC_DEFINE_EXPORT_(x, Stem, Params, Args) XC_DEFINE_EXPORT_(c, Stem, Params, Args))
XC_STEMS(XC_DEFINE_EXPORTS_)
#undef XC_DEFINE_EXPORTS_
}
