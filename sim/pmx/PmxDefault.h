// The generic behaviour of the SDK functions that have no method of their
// own: the device must be loaded, a leading axis, channel, map or list must
// exist, no output may be null; then a Set stores its values for the
// matching Get, a Get returns what was stored (0 before), and anything else
// returns 0 with its outputs zeroed.
#pragma once

#include "PmxSdk.h"

#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace pmxsim {

template <typename T>
constexpr bool kIsOutput = std::is_pointer_v<T> &&
                           std::is_arithmetic_v<std::remove_pointer_t<T>> &&
                           !std::is_const_v<std::remove_pointer_t<T>>;

template <typename T>
bool isNullOutput(const T& a) {
  if constexpr (kIsOutput<T>) return a == nullptr;
  return false;
}

template <typename T>
void zeroOutput(const T& a) {
  if constexpr (kIsOutput<T>) {
    *a = 0;  // a char buffer without a size gets an empty text, nothing more
  }
}

template <typename... A>
int Sdk::Default(const char* stem, const char* params, std::tuple<A...> args) {
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  const std::string_view p(params);
  if constexpr (sizeof...(A) > 0) {
    using A0 = std::tuple_element_t<0, std::tuple<A...>>;
    if constexpr (std::is_same_v<A0, int>) {
      const int a0 = std::get<0>(args);
      if (p.starts_with("(int Axis") || p.starts_with("(int Channel") ||
          p.starts_with("(int SlaveAxis")) {
        if (int rc = checkAxis(a0)) return rc;
      } else if (p.starts_with("(int MapIndex")) {
        if (int rc = checkMap(a0)) return rc;
      } else if (p.starts_with("(int LmIndex")) {
        if (a0 < 0 || a0 >= kLists) return errorCode(Reason::InvalidList);
      }
    }
  }
  bool nullOut = false;
  std::apply([&](const auto&... a) { ((nullOut = nullOut || isNullOutput(a)), ...); }, args);
  if (nullOut) return errorCode(Reason::NullPointer);

  std::string name(stem);
  std::size_t pos = name.find("Set");
  const bool isSet = pos != std::string::npos;
  if (!isSet) pos = name.find("Get");
  if (pos != std::string::npos) {
    const std::string pair = pairName(name, pos);
    const int keys = storedKeyCount(pair);
    if (keys >= 0) {
      std::vector<int64_t> key;
      std::vector<double> values;
      int i = 0;
      std::apply(
          [&](const auto&... a) {
            (
                [&](const auto& v) {
                  using T = std::decay_t<decltype(v)>;
                  if constexpr (std::is_arithmetic_v<T>) {
                    if (i < keys)
                      key.push_back(static_cast<int64_t>(v));
                    else
                      values.push_back(static_cast<double>(v));
                  }
                  ++i;
                }(a),
                ...);
          },
          args);
      auto& slot = store_[pair];
      if (isSet) {
        slot[key] = values;
        return 0;
      }
      const auto it = slot.find(key);
      std::size_t out = 0;
      std::apply(
          [&](const auto&... a) {
            (
                [&](const auto& v) {
                  using T = std::decay_t<decltype(v)>;
                  if constexpr (kIsOutput<T>) {
                    using V = std::remove_pointer_t<T>;
                    const double stored =
                        (it != slot.end() && out < it->second.size()) ? it->second[out] : 0.0;
                    *v = static_cast<V>(stored);
                    ++out;
                  }
                }(a),
                ...);
          },
          args);
      return 0;
    }
  }
  std::apply([](const auto&... a) { (zeroOutput(a), ...); }, args);
  return 0;
}

}  // namespace pmxsim
