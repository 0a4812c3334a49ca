// A recording stand-in for the device library: all 128 device API functions,
// each writing "Name(arg,...)" to a journal (doubles as %a, so bits show) and
// returning the result set for its name (0 unless set). Outputs are left
// untouched. Built for tests only, in a folder of its own.
#include "AxioraExport.h"
#include "DevApiTable.h"
#include "KrxMacros.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex lock;
std::vector<std::string> journal;
std::map<std::string, int> results;

void put(std::string& s, int v) { s += std::to_string(v); }
void put(std::string& s, unsigned v) { s += std::to_string(v); }
void put(std::string& s, double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%a", v);
    s += b;
}
void put(std::string& s, const void* p) {
    char b[32];
    std::snprintf(b, sizeof b, "%p", p);
    s += b;
}

template <typename... A>
int record(const char* name, A... args) {
    std::string line = std::string(name) + "(";
    bool first = true;
    ((line += first ? "" : ",", first = false, put(line, args)), ...);
    line += ")";
    std::lock_guard g(lock);
    journal.push_back(line);
    auto it = results.find(name);
    return it == results.end() ? 0 : it->second;
}

} // namespace

extern "C" {

#define STUB_DEFINE_(R, Name, Params, Args) \
    AXIORA_EXPORT R Name Params { return record(#Name KRX_MORE_ARGS Args); }
DEVAPI_ALL(STUB_DEFINE_)
#undef STUB_DEFINE_

// The journal, one call per line; returns the length of the whole text and
// writes at most size bytes (terminator included).
AXIORA_EXPORT int stubJournal(char* buffer, int size) {
    std::lock_guard g(lock);
    std::string all;
    for (const auto& line : journal)
        all += line + "\n";
    if (buffer && size > 0)
        std::snprintf(buffer, static_cast<size_t>(size), "%s", all.c_str());
    return static_cast<int>(all.size());
}

AXIORA_EXPORT void stubSetResult(const char* name, int value) {
    std::lock_guard g(lock);
    results[name] = value;
}

AXIORA_EXPORT void stubReset() {
    std::lock_guard g(lock);
    journal.clear();
    results.clear();
}

} // extern "C"
