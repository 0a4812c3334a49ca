// A recording stand-in for the networked SDK, built for tests only: every
// function of nwsdk_api.h journals "name(arguments)" (doubles exactly,
// pointers as ptr or null; the line calls add their 32-entry list) and returns the result set for its name (0 until
// one is set). A call that succeeds writes 7 (7.5 for doubles) through each
// output pointer that is not null unless a test set that output (by function,
// its first argument and the output's position, or by the whole call as the
// journal writes it); a failing call writes none. nwmAdvGetAllNodeInformation copies out the
// node table a test set.
#include "AxioraExport.h"
#include "nwsdk_api.h"

#include <climits>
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
// (name, first argument, output position) -> value.
std::map<std::tuple<std::string, long long, int>, double> g_outputs;
// (whole call, output position) -> value.
std::map<std::pair<std::string, int>, double> g_callOutputs;
std::vector<unsigned char> g_nodeTable;

template <typename T>
long long leadOf(const T& v) {
  if constexpr (std::is_integral_v<T>) return static_cast<long long>(v);
  else return LLONG_MIN;
}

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
void fill(const T& v, const char* name, long long lead, const std::string& call, int& position) {
  if constexpr (std::is_pointer_v<T> && !std::is_const_v<std::remove_pointer_t<T>>) {
    using V = std::remove_pointer_t<T>;
    if constexpr (std::is_floating_point_v<V> || std::is_integral_v<V>) {
      const int at = position++;
      if (!v) return;
      double value = std::is_floating_point_v<V> ? 7.5 : 7;
      const auto byCall = g_callOutputs.find({call, at});
      auto it = g_outputs.find({name, lead, at});
      if (it == g_outputs.end()) it = g_outputs.find({name, LLONG_MIN, at});
      if (byCall != g_callOutputs.end()) value = byCall->second;
      else if (it != g_outputs.end()) value = it->second;
      *v = static_cast<V>(value);
    } else if constexpr (std::is_void_v<V>) {
      if (v && !g_nodeTable.empty() && std::string(name) == "nwmAdvGetAllNodeInformation")
        std::memcpy(v, g_nodeTable.data(), g_nodeTable.size());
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
        std::lock_guard lk(g_mutex);
        const auto it = g_results.find(name);
        if (it != g_results.end() && it->second != 0) return;
        long long lead = LLONG_MIN;
        if constexpr (sizeof...(A) > 0) lead = leadOf(std::get<0>(args));
        int position = 0;
        const std::string call = line + ')';
        (fill(a, name, lead, call, position), ...);
        (void)position;
      },
      args);
  line += ')';
  // The line lists are read as the SDK reads them: 32 entries.
  if constexpr (sizeof...(A) == 2) {
    if constexpr (std::is_same_v<std::tuple_element_t<1, std::tuple<A...>>, const double*>) {
      const double* list = std::get<1>(args);
      const std::string n(name);
      if (list && (n == "nwmIxLineStart" || n == "nwmIxLineToStart")) {
        line += '[';
        for (int i = 0; i < 32; ++i) {
          if (i) line += ',';
          append(line, list[i]);
        }
        line += ']';
      }
    }
  }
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
NWSDK_EXTRA(NWDOUBLE_DEFINE_)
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

AXIORA_EXPORT void nwdoubleSetOutput(const char* name, long long lead, int position, double value) {
  std::lock_guard lk(g_mutex);
  g_outputs[{name, lead, position}] = value;
}

AXIORA_EXPORT void nwdoubleSetCallOutput(const char* call, int position, double value) {
  std::lock_guard lk(g_mutex);
  g_callOutputs[{call, position}] = value;
}

AXIORA_EXPORT void nwdoubleSetNodeTable(const void* table, int bytes) {
  std::lock_guard lk(g_mutex);
  const auto* b = static_cast<const unsigned char*>(table);
  g_nodeTable.assign(b, b + (bytes > 0 && table ? bytes : 0));
}

AXIORA_EXPORT void nwdoubleReset() {
  std::lock_guard lk(g_mutex);
  g_journal.clear();
  g_results.clear();
  g_outputs.clear();
  g_callOutputs.clear();
  g_nodeTable.clear();
}

}  // extern "C"
