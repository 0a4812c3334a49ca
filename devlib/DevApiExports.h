#pragma once
// The exported surface of the device library: the whole device API
// table. The declarations below and the linker's version script
// are both generated from this one list.
#include "DevApiTable.h"

#define QUEN_DEVLIB_EXPORTS(X) DEVAPI_ALL(X)

#ifdef __cplusplus
#include "AxioraExport.h"

#define QUEN_DEVLIB_DECLARE_(R, Name, Params, Args) AXIORA_EXPORT R Name Params noexcept;
extern "C" {
QUEN_DEVLIB_EXPORTS(QUEN_DEVLIB_DECLARE_)
}
#undef QUEN_DEVLIB_DECLARE_
#endif
