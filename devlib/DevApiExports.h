#pragma once
// The exported surface of the device library: the groups of the device API
// table built so far. The declarations below and the linker's version script
// are both generated from this one list.
#include "DevApiTable.h"

#define QUEN_DEVLIB_EXPORTS(X) DEVAPI_GN(X) DEVAPI_CFG(X) DEVAPI_SX(X) DEVAPI_MX(X) DEVAPI_HOME(X) DEVAPI_OVERRIDE(X) DEVAPI_IX(X) DEVAPI_LMX(X) DEVAPI_ST(X) DEVAPI_ADV(X)

#ifdef __cplusplus
#include "AxioraExport.h"

#define QUEN_DEVLIB_DECLARE_(R, Name, Params, Args) AXIORA_EXPORT R Name Params noexcept;
extern "C" {
QUEN_DEVLIB_EXPORTS(QUEN_DEVLIB_DECLARE_)
}
#undef QUEN_DEVLIB_DECLARE_
#endif
