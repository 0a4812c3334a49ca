#pragma once
// Declarations of every export of the typed table. A definition whose
// parameters differ from its row is a conflicting C declaration, so the
// library cannot export a signature other than the header's.
#include "AxioraExport.h"
#include "nwsdk_api.h"

#include <type_traits>

extern "C" {
#define NWSDK_DECLARE_(R, Name, Params, Args) AXIORA_EXPORT R Name Params;
NWSDK_ALL(NWSDK_DECLARE_)
NWSDK_EXTRA(NWSDK_DECLARE_)
#undef NWSDK_DECLARE_
}

// Ties one definition to its row's type.
#define NWSDK_CHECK_SIGNATURE(Name) \
    static_assert(std::is_same_v<decltype(::Name), nwsdk::sig::Name>, #Name " differs from its row")

namespace nwsdk {

// Runs an export's body; an exception never leaves the library.
template <typename F>
int RunExport(F&& body, int onException = -100) noexcept {
    try {
        return body();
    } catch (...) {
        return onException;
    }
}

} // namespace nwsdk
