#pragma once
// Exports of the networked family e.
#include "AxioraExport.h"
#include "EFamily.def"

extern "C" {
#define E_DECLARE_(R, Name, Params, Args) KRX_WHEN(E_IS_MEMBER(Name))(AXIORA_EXPORT R E_NAME(Name) Params;)
E_ROWS(E_DECLARE_)
#undef E_DECLARE_
AXIORA_EXPORT int eGnDebugMode E_DEBUG_MODE_PARAMS;
}
