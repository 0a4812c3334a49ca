// A recording stand-in for the networked SDK, built for tests only: every
// function of nwsdk_api.h journals "name(arguments)" (doubles exactly,
// pointers as ptr or null), writes 7 (7.5 for doubles) through each output
// pointer that is not null, and returns the result set for its name (0 until
// one is set).
#include "AxioraExport.h"
#include "nwsdk_api.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace {

std::mutex g_mutex;
std::vector<std::string> g_journal;
std::map<std::string, int> g_results;

template <typename T>
void append(std::string& s, const T& v) {
  if constexpr (std::is_pointer_v<T>) {
    s += v ? "ptr" : "null";
  } else if constexpr (std::is_floating_point_v<T>) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    s += b;
  } else {
    s += std::to_string(v);
  }
}

template <typename T>
void fill(const T& v) {
  if constexpr (std::is_pointer_v<T> && !std::is_const_v<std::remove_pointer_t<T>>) {
    using V = std::remove_pointer_t<T>;
    if constexpr (std::is_floating_point_v<V>) {
      if (v) *v = 7.5;
    } else if constexpr (std::is_integral_v<V>) {
      if (v) *v = 7;
    }
  }
}

template <typename... A>
int record(const char* name, const std::tuple<A...>& args) {
  std::string line(name);
  line += '(';
  bool first = true;
  std::apply(
      [&](const auto&... a) {
        (
            [&](const auto& v) {
              if (!first) line += ',';
              first = false;
              append(line, v);
            }(a),
            ...);
        (fill(a), ...);
      },
      args);
  line += ')';
  std::lock_guard lk(g_mutex);
  g_journal.push_back(line);
  const auto it = g_results.find(name);
  return it == g_results.end() ? 0 : it->second;
}

}  // namespace

extern "C" {

#define NWDOUBLE_DEFINE_(R, Name, Params, Args) \
  AXIORA_EXPORT R Name Params { return record(#Name, std::make_tuple Args); }
NWSDK_ALL(NWDOUBLE_DEFINE_)
#undef NWDOUBLE_DEFINE_

AXIORA_EXPORT int nwdoubleJournalCount() {
  std::lock_guard lk(g_mutex);
  return static_cast<int>(g_journal.size());
}

AXIORA_EXPORT const char* nwdoubleJournalLine(int index) {
  std::lock_guard lk(g_mutex);
  if (index < 0 || static_cast<std::size_t>(index) >= g_journal.size()) return "";
  return g_journal[static_cast<std::size_t>(index)].c_str();
}

AXIORA_EXPORT void nwdoubleSetResult(const char* name, int result) {
  std::lock_guard lk(g_mutex);
  g_results[name] = result;
}

AXIORA_EXPORT void nwdoubleReset() {
  std::lock_guard lk(g_mutex);
  g_journal.clear();
  g_results.clear();
}

}  // extern "C"
