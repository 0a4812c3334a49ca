// A stand-in for the networked SDK that exports every bound name but one
// (nwGnTotalNode), to show that a missing name leaves only its slot empty.
// The functions are never called. Built for tests only.
#include "AxioraExport.h"
#include "KrxMacros.h"

#define STUB_SKIP_nwGnTotalNode KRX_PROBE

extern "C" {
#define KRX_NAME(n) KRX_UNLESS(KRX_IS_PROBE(STUB_SKIP_##n))(AXIORA_EXPORT int n() { return 0; })
#include "names/NetworkSdkNames.def"
#undef KRX_NAME
}
