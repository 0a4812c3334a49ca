#pragma once
// Exports of the PCI family mm.
#include "AxioraExport.h"
#include "MmFamily.def"

#include <stdint.h>

extern "C" {
#define MM_DECLARE_(R, Stem, Params, Args) KRX_WHEN(MM_IS_EXPORT(Stem))(AXIORA_EXPORT R mm##Stem Params;)
MM_ROWS(MM_DECLARE_)
#undef MM_DECLARE_
}
