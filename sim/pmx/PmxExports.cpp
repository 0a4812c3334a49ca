// The 287 exports of libPmxSDK.so, generated from the SDK table: each
// journals the call, takes an injected fault if one is queued, and runs the
// SDK's method of the same name (or its generic behaviour). No exception
// leaves an export.
#include "AxioraExport.h"
#include "PmxDebugLog.h"
#include "PmxDefault.h"
#include "PmxSdk.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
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
  void value(const T& v) {
    char b[40];
    int n = 0;
    if constexpr (std::is_floating_point_v<T>) {
      n = std::snprintf(b, sizeof b, "%.17g", v);
    } else if constexpr (std::is_signed_v<T>) {
      n = std::snprintf(b, sizeof b, "%lld", static_cast<long long>(v));
    } else {
      n = std::snprintf(b, sizeof b, "%llu", static_cast<unsigned long long>(v));
    }
    if (n > 0) put(b, std::min(static_cast<std::size_t>(n), sizeof b - 1));
  }
  // `count` entries of an input list are known to be there; -1 when not.
  template <typename T>
  void arg(const T& v, long long count) {
    if constexpr (std::is_pointer_v<T>) {
      using E = std::remove_cv_t<std::remove_pointer_t<T>>;
      constexpr bool input = std::is_const_v<std::remove_pointer_t<T>>;
      if (v == nullptr) {
        put("null");
      } else if constexpr (input && std::is_same_v<E, char>) {
        put("\"", 1);
        put(v, strnlen(v, kTextLimit));
        put("\"", 1);
      } else if constexpr (input && std::is_arithmetic_v<E>) {
        if (count < 0) {
          put("ptr");
          return;
        }
        put("{", 1);
        for (long long i = 0; i < std::min<long long>(count, kListLimit); ++i) {
          if (i > 0) put(",", 1);
          value(v[i]);
        }
        if (count > kListLimit) put(",...");
        put("}", 1);
      } else {
        put("ptr");
      }
    } else {
      value(v);
    }
  }
  std::string str() const { return std::string(buf_, n_); }

  static constexpr long long kListLimit = 64;
  static constexpr std::size_t kTextLimit = 128;

 private:
  char buf_[2048];
  std::size_t n_ = 0;
};

// Parameter names of a table entry's parameter text, "(int Axis, const int* AxisList)".
struct Names {
  static constexpr int kMax = 12;
  std::string_view name[kMax];
  int count = 0;
  int find(std::string_view n) const {
    for (int i = 0; i < count; ++i)
      if (name[i] == n) return i;
    return -1;
  }
};

Names parseNames(std::string_view params) {
  Names out;
  if (!params.empty() && params.front() == '(') params.remove_prefix(1);
  if (!params.empty() && params.back() == ')') params.remove_suffix(1);
  while (!params.empty() && out.count < Names::kMax) {
    const std::size_t comma = params.find(',');
    std::string_view p = params.substr(0, comma);
    while (!p.empty() && p.back() == ' ') p.remove_suffix(1);
    std::size_t start = p.size();
    while (start > 0 && (std::isalnum(static_cast<unsigned char>(p[start - 1])) || p[start - 1] == '_')) --start;
    out.name[out.count++] = p.substr(start);
    if (comma == std::string_view::npos) break;
    params.remove_prefix(comma + 1);
  }
  return out;
}

// Entries of an input list by its name: counted by another argument of the
// call, or by the axes of the call's map. -1 when the count is not known or
// out of what the SDK would take.
long long listCount(std::string_view list, const Names& names, const long long* ints) {
  auto arg = [&](std::string_view n) -> long long {
    const int i = names.find(n);
    return i < 0 ? -1 : ints[i];
  };
  auto mapAxes = [&]() -> long long {
    const long long map = arg("MapIndex");
    return map < 0 || map > kMaxAxes ? -1 : sdk().mapAxisCount(static_cast<int>(map));
  };
  long long n = -1;
  if (list == "AxisList" || list == "DirList" || list == "DistList" || list == "PosList" ||
      list == "CoordList") {
    n = names.find("NumAxes") >= 0 ? arg("NumAxes") : mapAxes();
    if (n > kMaxAxes) n = -1;
  } else if (list == "DataList") {
    n = arg("NumData");
  } else if (list == "Data") {
    n = arg("Count");
  } else if (list == "PointList") {
    const long long points = arg("NumPoints"), dims = mapAxes();
    n = points < 0 || dims < 0 || points > (1 << 20) ? -1 : points * dims;
  }
  return n;
}

template <typename... A>
std::string journalLine(const char* name, const char* params, const std::tuple<A...>& args) {
  const Names names = parseNames(params);
  long long ints[sizeof...(A) + 1] = {};
  std::size_t k = 0;
  std::apply(
      [&](const auto&... a) {
        ((ints[k++] = [](const auto& v) -> long long {
            if constexpr (std::is_integral_v<std::decay_t<decltype(v)>>) return static_cast<long long>(v);
            else return 0;
          }(a)),
         ...);
      },
      args);
  Line line;
  line.put(name);
  line.put("(", 1);
  int i = 0;
  std::apply(
      [&](const auto&... a) {
        (
            [&](const auto& v) {
              if (i > 0) line.put(",", 1);
              const long long count =
                  i < names.count ? listCount(names.name[i], names, ints) : -1;
              line.arg(v, count);
              ++i;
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

template <typename R, typename... A>
void logCall(const char* name, const char* params, const std::tuple<A...>& args, R result) {
  DebugLog& log = debugLog();
  const int cls = debugLogClass(name, static_cast<long long>(result));
  if (cls == 0 || cls > log.level()) return;
  std::string line = journalLine(name, params, args);
  line += " = ";
  line += std::to_string(static_cast<long long>(result));
  log.write(line);
}

template <typename R, typename Body, typename... A>
R enter(const char* name, const char* params, const std::tuple<A...>& args, Body&& body) noexcept {
  try {
    const unsigned active = g_activity->load(std::memory_order_acquire);
    int fault = 0;
    bool faulted = false;
    if (active != 0) {
      if ((active & kJournalActive) && journalOn()) journal(journalLine(name, params, args));
      if (active & kFaultQueued) {
        const int* first = nullptr;
        if constexpr (sizeof...(A) > 0) {
          if constexpr (std::is_same_v<std::tuple_element_t<0, std::tuple<A...>>, int>) first = &std::get<0>(args);
        }
        faulted = takeFault(name, first, &fault);
      }
    }
    const R r = faulted ? static_cast<R>(fault) : body(g_sdk);
    if constexpr (std::is_same_v<R, int>) g_sdk.noteResult(r);
    if (debugLog().level() > 0) logCall(name, params, args, r);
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
    return pmxsim::enter<R>("pmx" #Stem, #Params, args, [&](auto& s) -> R {  \
      if constexpr (requires { s.Stem Args; })                                \
        return s.Stem Args;                                                   \
      else                                                                    \
        return s.Default(#Stem, #Params, args);                               \
    });                                                                       \
  }
PMXSDK_ALL(PMX_EXPORT_)
#undef PMX_EXPORT_
