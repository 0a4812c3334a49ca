// The 287 exports of libPmxSDK.so, generated from the SDK table: each
// journals the call, takes an injected fault if one is queued, and runs the
// SDK's method of the same name (or its generic behaviour). No exception
// leaves an export.
#include "AxioraExport.h"
#include "PmxDefault.h"
#include "PmxSdk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>

namespace pmxsim {
namespace {

// One journal line, "name(arg,arg,...)", built in a fixed buffer (cut at
// its end).
class Line {
 public:
  void put(const char* text, std::size_t len) {
    len = std::min(len, sizeof buf_ - 1 - n_);
    std::memcpy(buf_ + n_, text, len);
    n_ += len;
  }
  void put(const char* text) { put(text, std::strlen(text)); }
  template <typename T>
  void arg(const T& v) {
    char b[40];
    int n = 0;
    if constexpr (std::is_pointer_v<T>) {
      n = std::snprintf(b, sizeof b, "%s", v != nullptr ? "ptr" : "null");
    } else if constexpr (std::is_floating_point_v<T>) {
      n = std::snprintf(b, sizeof b, "%.17g", v);
    } else if constexpr (std::is_signed_v<T>) {
      n = std::snprintf(b, sizeof b, "%lld", static_cast<long long>(v));
    } else {
      n = std::snprintf(b, sizeof b, "%llu", static_cast<unsigned long long>(v));
    }
    if (n > 0) put(b, std::min(static_cast<std::size_t>(n), sizeof b - 1));
  }
  std::string str() const { return std::string(buf_, n_); }

 private:
  char buf_[512];
  std::size_t n_ = 0;
};

template <typename... A>
std::string journalLine(const char* name, const std::tuple<A...>& args) {
  Line line;
  line.put(name);
  line.put("(", 1);
  bool first = true;
  std::apply(
      [&](const auto&... a) {
        (
            [&](const auto& v) {
              if (!first) line.put(",", 1);
              first = false;
              line.arg(v);
            }(a),
            ...);
      },
      args);
  line.put(")", 1);
  return line.str();
}

// The device attaches to the control library as soon as the SDK is loaded,
// and detaches (its interrupt thread joined) when it is unloaded.
Sdk& g_sdk = sdk();
const std::atomic<unsigned>* const g_activity = activity();

template <typename R, typename Body, typename... A>
R enter(const char* name, const std::tuple<A...>& args, Body&& body) noexcept {
  try {
    const unsigned active = g_activity->load(std::memory_order_acquire);
    if (active != 0) {
      if ((active & kJournalActive) && journalOn()) journal(journalLine(name, args));
      int fault = 0;
      if (active & kFaultQueued) {
        const int* first = nullptr;
        if constexpr (sizeof...(A) > 0) {
          if constexpr (std::is_same_v<std::tuple_element_t<0, std::tuple<A...>>, int>) first = &std::get<0>(args);
        }
        if (takeFault(name, first, &fault)) {
          if constexpr (std::is_same_v<R, int>) g_sdk.noteResult(fault);
          return static_cast<R>(fault);
        }
      }
    }
    const R r = body(g_sdk);
    if constexpr (std::is_same_v<R, int>) g_sdk.noteResult(r);
    return r;
  } catch (...) {
    return static_cast<R>(errorCode(Reason::Internal));
  }
}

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
