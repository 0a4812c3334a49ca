#pragma once
// The common motion library: bind one platform library by kind (LoadDll),
// call it through the families, release it (UnLoadDll).
//
// Kinds: 0 networked SDK, 1 PCI board SDK, 2 RTEX device library,
// 3 MECHATROLINK-III device library. A family member whose kind is not bound,
// or whose function the bound library lacks, returns its family's failure
// value and calls nothing. LoadDll and UnLoadDll must not run while another
// thread is inside a family call.
#include "AxioraExport.h"

// The frame exports: X(result, name, (parameters)).
//  LoadDll: 0 when the kind's library was loaded, 1 when not (an unknown kind
//           included); replaces any current binding.
//  UnLoadDll: 1 when a binding existed and was released, 0 when there was none.
//  SetLanguageMode / GetLanguageMode: 0 English, 1 Korean (other values set 0).
//  StringLoad: text of the library's own table into buffer (size characters,
//           terminator included, cut to fit); returns the text's full length.
#define KRX_FRAME_EXPORTS(X) \
  X(int, LoadDll, (int kind)) \
  X(int, UnLoadDll, ()) \
  X(void, SetLanguageMode, (int mode)) \
  X(int, GetLanguageMode, ()) \
  X(int, StringLoad, (int id, char* buffer, int size))

extern "C" {
#define KRX_DECLARE_FRAME_(R, Name, Params) AXIORA_EXPORT R Name Params;
KRX_FRAME_EXPORTS(KRX_DECLARE_FRAME_)
#undef KRX_DECLARE_FRAME_
}

// Every family's exports.
#include "KrxFamilies.h"
