// Every device API function, doing nothing and returning 0: the cost of a
// call through KRXMOLIB is then the forwarding alone.
#include "AxioraExport.h"
#include "DevApiTable.h"

extern "C" {
#define NOOP_DEFINE_(R, Name, Params, Args) AXIORA_EXPORT R Name Params { return 0; }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
DEVAPI_ALL(NOOP_DEFINE_)
#pragma GCC diagnostic pop
#undef NOOP_DEFINE_
}
