#pragma once
// Exports of the device families x (RTEX) and c (MECHATROLINK-III).
#include "AxioraExport.h"
#include "XcFamily.def"

extern "C" {
#define XC_DECLARE_(R, Stem, Params, Args) \
  XC_IF_EXPORTED(Stem)(AXIORA_EXPORT XC_RESULT(Stem) x##Stem Params; \
                       AXIORA_EXPORT XC_RESULT(Stem) c##Stem Params;)
XC_STEMS(XC_DECLARE_)
#undef XC_DECLARE_
}
