// The 287 exports of libPmxSDK.so, generated from the SDK table: each
// journals the call, takes an injected fault if one is queued, and runs the
// SDK's method of the same name (or its generic behaviour). No exception
// leaves an export.
#include "AxioraExport.h"
#include "PmxDefault.h"
#include "PmxSdk.h"

#include <cstdio>
#include <string>
#include <tuple>
#include <type_traits>

namespace pmxsim {
namespace {

template <typename T>
void appendArg(std::string& s, const T& v) {
  if constexpr (std::is_pointer_v<T>) {
    s += v != nullptr ? "ptr" : "null";
  } else if constexpr (std::is_floating_point_v<T>) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    s += b;
  } else if constexpr (std::is_signed_v<T>) {
    s += std::to_string(static_cast<long long>(v));
  } else {
    s += std::to_string(static_cast<unsigned long long>(v));
  }
}

template <typename... A>
std::string journalLine(const char* name, const std::tuple<A...>& args) {
  std::string s(name);
  s += '(';
  bool first = true;
  std::apply(
      [&](const auto&... a) {
        (
            [&](const auto& v) {
              if (!first) s += ',';
              first = false;
              appendArg(s, v);
            }(a),
            ...);
      },
      args);
  s += ')';
  return s;
}

template <typename R, typename Body, typename... A>
R enter(const char* name, const std::tuple<A...>& args, Body&& body) noexcept {
  try {
    if (journalOn()) journal(journalLine(name, args));
    int fault = 0;
    if (takeFault(name, &fault)) return static_cast<R>(fault);
    const R r = body(sdk());
    if constexpr (std::is_same_v<R, int>) sdk().noteResult(r);
    return r;
  } catch (...) {
    return static_cast<R>(errorCode(Reason::Internal));
  }
}

// The device attaches to the control library as soon as the SDK is loaded,
// and detaches (its interrupt thread joined) when it is unloaded.
[[maybe_unused]] Sdk& g_loaded = sdk();

}  // namespace
}  // namespace pmxsim

#define PMX_EXPORT_(R, Stem, Params, Args)                                    \
  extern "C" AXIORA_EXPORT R pmx##Stem Params {                               \
    const auto args = std::make_tuple Args;                                   \
    return pmxsim::enter<R>("pmx" #Stem, args, [&](auto& s) -> R {            \
      if constexpr (requires { s.Stem Args; })                                \
        return s.Stem Args;                                                   \
      else                                                                    \
        return s.Default(#Stem, #Params, args);                               \
    });                                                                       \
  }
PMXSDK_ALL(PMX_EXPORT_)
#undef PMX_EXPORT_
