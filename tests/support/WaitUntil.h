#pragma once
// Bounded polling for tests: waits until a condition holds instead of sleeping.
#include <chrono>
#include <functional>

namespace axtest {

// Waits (bounded) until pred holds; checks every few milliseconds.
bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(5));

} // namespace axtest
