#pragma once
// Exports of the common family cm (networked SDK and PCI board SDK).
#include "AxioraExport.h"
#include "CmFamily.def"

extern "C" {
#define CM_DECLARE_(Stem, Params, Args, PmxStem, PmxArgs, NwArgs) AXIORA_EXPORT int cm##Stem Params;
CM_MEMBERS(CM_DECLARE_)
#undef CM_DECLARE_
}
