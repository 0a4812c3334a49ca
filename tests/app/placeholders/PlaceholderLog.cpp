/*
 * Keeps one ordered, mutex-guarded list of placeholder calls for the whole process; recording also
 * echoes the line to the host debug output, and reads return a copy.
 */
#include "PlaceholderLog.h"

#include "AxioraHost.h"

#include <mutex>

namespace {
std::mutex& lock() {
    static std::mutex m;
    return m;
}
std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}
} // namespace

void PlaceholderRecord(const std::string& call) {
    {
        std::lock_guard<std::mutex> g(lock());
        calls().push_back(call);
    }
    // Printed after the lock's scope has ended, so the debug output does not run under the lock.
    axHostDebugOutput(("placeholder: " + call + "\n").c_str());
}

std::vector<std::string> PlaceholderCalls() {
    std::lock_guard<std::mutex> g(lock());
    return calls();
}

void ClearPlaceholderCalls() {
    std::lock_guard<std::mutex> g(lock());
    calls().clear();
}
