// A recording stand-in for the device library: all 128 device API functions,
// each writing "Name(arg,...)" to a journal (doubles as %a, so bits show;
// axis, position and distance lists as {a,b}) and returning the result set
// for its name (0 unless set). Outputs are written only from state a test
// has set (servo count, positions, done flags, machine-I/O words, list
// states, speed patterns); unset state leaves them alone. Moves end at once
// once done flags are set. Counting-only mode keeps a call count instead of
// the journal. Built for tests only, in a folder of its own.
#include "AxioraExport.h"
#include "DevApiTable.h"
#include "KrxMacros.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Pattern {
    int mode;
    double work, acc, dec, ini, end;
};

struct State {
    std::mutex lock;
    std::vector<std::string> journal;
    std::map<std::string, int, std::less<>> results;
    std::atomic<bool> anyResult{false};
    std::atomic<bool> countOnly{false};
    std::atomic<long long> calls{0};
    std::optional<int> servoCount;
    std::map<int, int> done;            // axis -> flag; -1: every axis
    std::atomic<int> everyAxisDone{-2}; // the flag of every axis when one flag covers all, else -2
    std::map<int, int> mio;             // axis -> machine-I/O word
    std::map<int, int> listStates;      // state id -> value
    std::map<std::pair<int, int>, double> positions; // (axis, source) -> position
    std::map<int, Pattern> patterns;    // axis -> speed pattern
    std::map<int, int> mapAxes;         // map index -> axis count
    std::optional<int> servoOn;
};

State& st() {
    static State s;
    return s;
}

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

template <typename T>
std::string list(const T* p, int n) {
    std::string s = "{";
    for (int i = 0; p && i < n && i < 64; ++i) {
        if (i)
            s += ",";
        put(s, p[i]);
    }
    return s + "}";
}

// Records one call (line built by the caller) and gives the set result.
int recordLine(const char* name, std::string line) {
    State& s = st();
    // Exact for calls from one thread at a time (the bench's executor), and
    // without a locked instruction.
    s.calls.store(s.calls.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    // Counting with no result set touches no shared state.
    if (s.countOnly && !s.anyResult.load(std::memory_order_acquire))
        return 0;
    std::lock_guard g(s.lock);
    if (!s.countOnly)
        s.journal.push_back(std::move(line));
    auto it = s.results.find(std::string_view(name));
    return it == s.results.end() ? 0 : it->second;
}

template <typename... A>
int record(const char* name, A... args) {
    if (st().countOnly)
        return recordLine(name, {});
    std::string line = std::string(name) + "(";
    bool first = true;
    ((line += first ? "" : ",", first = false, put(line, args)), ...);
    line += ")";
    return recordLine(name, std::move(line));
}

int doneOf(int axis) {
    State& s = st();
    if (const int all = s.everyAxisDone.load(std::memory_order_acquire); all != -2)
        return all;
    std::lock_guard g(s.lock);
    auto it = s.done.find(axis);
    if (it != s.done.end())
        return it->second;
    it = s.done.find(-1);
    return it == s.done.end() ? -1 : it->second;
}

int mapCount(int map) {
    State& s = st();
    std::lock_guard g(s.lock);
    auto it = s.mapAxes.find(map);
    return it == s.mapAxes.end() ? 0 : it->second;
}

// One handler per device API row: record it, nothing else. Rows that give
// outputs or carry lists are specialised below.
enum Row {
#define ROW_ID_(R, Name, Params, Args) k##Name,
    DEVAPI_ALL(ROW_ID_)
#undef ROW_ID_
};

template <Row>
struct Handler {
    template <typename... A>
    static int call(const char* name, A... args) {
        return record(name, args...);
    }
};

template <>
struct Handler<kGnLoadDevice> {
    static int call(const char* name, int reset, int* count) {
        const int r = record(name, reset, static_cast<const void*>(count));
        std::lock_guard g(st().lock);
        if (count && st().servoCount)
            *count = *st().servoCount;
        return r;
    }
};

template <>
struct Handler<kGnGetServoOn> {
    static int call(const char* name, int axis, int* on) {
        const int r = record(name, axis, static_cast<const void*>(on));
        std::lock_guard g(st().lock);
        if (on && st().servoOn)
            *on = *st().servoOn;
        return r;
    }
};

template <>
struct Handler<kSxIsDone> {
    static int call(const char* name, int axis, int* isDone) {
        const int r = record(name, axis, static_cast<const void*>(isDone));
        if (const int d = doneOf(axis); isDone && d >= 0)
            *isDone = d;
        return r;
    }
};

template <>
struct Handler<kMxIsDone> {
    static int call(const char* name, int n, const int* axes, int* isDone) {
        const int r = st().countOnly ? recordLine(name, {})
                                     : recordLine(name, std::string(name) + "(" + std::to_string(n) + "," +
                                                            list(axes, n) + ")");
        int all = 1;
        bool known = true;
        for (int i = 0; axes && i < n; ++i) {
            const int d = doneOf(axes[i]);
            known = known && d >= 0;
            all = all && d > 0;
        }
        if (isDone && known && n > 0)
            *isDone = all;
        return r;
    }
};

template <>
struct Handler<kIxIsDone> {
    static int call(const char* name, int map, int* isDone) {
        const int r = record(name, map, static_cast<const void*>(isDone));
        if (const int d = doneOf(-1); isDone && d >= 0)
            *isDone = d;
        return r;
    }
};

template <>
struct Handler<kStReadMioStatuses> {
    static int call(const char* name, int axis, int* word) {
        const int r = record(name, axis, static_cast<const void*>(word));
        std::lock_guard g(st().lock);
        if (auto it = st().mio.find(axis); word && it != st().mio.end())
            *word = it->second;
        return r;
    }
};

template <>
struct Handler<kLmxGetStates> {
    static int call(const char* name, int list, int id, int* value) {
        const int r = record(name, list, id, static_cast<const void*>(value));
        std::lock_guard g(st().lock);
        if (auto it = st().listStates.find(id); value && it != st().listStates.end())
            *value = it->second;
        return r;
    }
};

template <>
struct Handler<kStGetPosition> {
    static int call(const char* name, int axis, int source, double* position) {
        const int r = record(name, axis, source, static_cast<const void*>(position));
        std::lock_guard g(st().lock);
        if (auto it = st().positions.find({axis, source}); position && it != st().positions.end())
            *position = it->second;
        return r;
    }
};

template <>
struct Handler<kStSetPosition> {
    static int call(const char* name, int axis, int source, double position) {
        const int r = record(name, axis, source, position);
        std::lock_guard g(st().lock);
        if (st().positions.count({axis, source}))
            st().positions[{axis, source}] = position;
        return r;
    }
};

template <>
struct Handler<kCfgGetSpeedPattern> {
    static int call(const char* name, int axis, int* mode, double* w, double* a, double* d, double* i, double* e) {
        const int r = record(name, axis, static_cast<const void*>(mode), static_cast<const void*>(w),
                             static_cast<const void*>(a), static_cast<const void*>(d), static_cast<const void*>(i),
                             static_cast<const void*>(e));
        std::lock_guard g(st().lock);
        auto it = st().patterns.find(axis);
        if (it == st().patterns.end())
            return r;
        const Pattern& p = it->second;
        if (mode) *mode = p.mode;
        if (w) *w = p.work;
        if (a) *a = p.acc;
        if (d) *d = p.dec;
        if (i) *i = p.ini;
        if (e) *e = p.end;
        return r;
    }
};

template <>
struct Handler<kIxMapAxes> {
    static int call(const char* name, int map, int mask, int mode) {
        const int r = record(name, map, mask, mode);
        std::lock_guard g(st().lock);
        st().mapAxes[map] = std::popcount(static_cast<unsigned>(mask));
        return r;
    }
};

// Multi-axis moves: the two lists as written.
template <Row R>
struct ListMove {
    template <typename V>
    static int call(const char* name, int n, const int* axes, const V* values) {
        if (st().countOnly)
            return recordLine(name, {});
        return recordLine(name, std::string(name) + "(" + std::to_string(n) + "," + list(axes, n) + "," +
                                    list(values, n) + ")");
    }
};
template <> struct Handler<kMxMoveStart> : ListMove<kMxMoveStart> {};
template <> struct Handler<kMxMoveToStart> : ListMove<kMxMoveToStart> {};
template <> struct Handler<kMxVMoveStart> : ListMove<kMxVMoveStart> {};

// Blocking multi-axis moves carry IsBlocking behind the lists.
template <Row R>
struct ListMoveBlocking {
    static int call(const char* name, int n, const int* axes, const double* values, int blocking) {
        if (st().countOnly)
            return recordLine(name, {});
        return recordLine(name, std::string(name) + "(" + std::to_string(n) + "," + list(axes, n) + "," +
                                    list(values, n) + "," + std::to_string(blocking) + ")");
    }
};
template <> struct Handler<kMxMove> : ListMoveBlocking<kMxMove> {};
template <> struct Handler<kMxMoveTo> : ListMoveBlocking<kMxMoveTo> {};

// Line interpolation: one value per axis of the map.
template <Row R>
struct MapLine {
    static int call(const char* name, int map, const double* values) {
        if (st().countOnly)
            return recordLine(name, {});
        return recordLine(name, std::string(name) + "(" + std::to_string(map) + "," +
                                    list(values, mapCount(map)) + ")");
    }
};
template <> struct Handler<kIxLineStart> : MapLine<kIxLineStart> {};
template <> struct Handler<kIxLineToStart> : MapLine<kIxLineToStart> {};

} // namespace

extern "C" {

#define STUB_DEFINE_(R, Name, Params, Args) \
    AXIORA_EXPORT R Name Params { return Handler<k##Name>::call(#Name KRX_MORE_ARGS Args); }
DEVAPI_ALL(STUB_DEFINE_)
#undef STUB_DEFINE_

// The journal, one call per line; returns the length of the whole text and
// writes at most size bytes (terminator included).
AXIORA_EXPORT int stubJournal(char* buffer, int size) {
    std::lock_guard g(st().lock);
    std::string all;
    for (const auto& line : st().journal)
        all += line + "\n";
    if (buffer && size > 0)
        std::snprintf(buffer, static_cast<size_t>(size), "%s", all.c_str());
    return static_cast<int>(all.size());
}

AXIORA_EXPORT void stubSetResult(const char* name, int value) {
    std::lock_guard g(st().lock);
    st().results[name] = value;
    st().anyResult.store(true, std::memory_order_release);
}

AXIORA_EXPORT void stubReset() {
    State& s = st();
    std::lock_guard g(s.lock);
    s.journal.clear();
    s.results.clear();
    s.anyResult.store(false);
    s.countOnly = false;
    s.calls = 0;
    s.servoCount.reset();
    s.servoOn.reset();
    s.done.clear();
    s.everyAxisDone.store(-2);
    s.mio.clear();
    s.listStates.clear();
    s.positions.clear();
    s.patterns.clear();
    s.mapAxes.clear();
}

AXIORA_EXPORT void stubCountOnly(int on) {
    std::lock_guard g(st().lock);
    st().countOnly = on != 0;
}

AXIORA_EXPORT long long stubCallCount() {
    std::lock_guard g(st().lock);
    return st().calls.load();
}

AXIORA_EXPORT void stubSetServoCount(int count) {
    std::lock_guard g(st().lock);
    st().servoCount = count;
}

AXIORA_EXPORT void stubSetServoOn(int on) {
    std::lock_guard g(st().lock);
    st().servoOn = on;
}

// axis -1: every axis without a flag of its own.
AXIORA_EXPORT void stubSetDone(int axis, int done) {
    std::lock_guard g(st().lock);
    st().done[axis] = done;
    const bool uniform = st().done.size() == 1 && axis == -1;
    st().everyAxisDone.store(uniform ? done : -2, std::memory_order_release);
}

AXIORA_EXPORT void stubSetMio(int axis, int word) {
    std::lock_guard g(st().lock);
    st().mio[axis] = word;
}

AXIORA_EXPORT void stubSetListState(int id, int value) {
    std::lock_guard g(st().lock);
    st().listStates[id] = value;
}

AXIORA_EXPORT void stubSetPosition(int axis, int source, double position) {
    std::lock_guard g(st().lock);
    st().positions[{axis, source}] = position;
}

AXIORA_EXPORT void stubSetSpeedPattern(int axis, int mode, double work, double acc, double dec, double ini,
                                       double end) {
    std::lock_guard g(st().lock);
    st().patterns[axis] = Pattern{mode, work, acc, dec, ini, end};
}

} // extern "C"
