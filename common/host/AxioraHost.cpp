/*
 * Provides host services behind a C interface. Debug capture, message boxes, sleeps and beeps go
 * to a process-wide hook when one is set, and otherwise to stderr or std::this_thread. The pump
 * hooks and the last error are per thread. Key hooks sit in one shared list but form a chain per
 * thread: forwarding starts at the calling thread's newest hook, and each hook can pass on to the
 * one that thread installed before it. The data and config folders are resolved from environment
 * variables and created on demand.
 */
#include "AxioraHost.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// The mutex keeps fn and user paired, so get never mixes one set's function with another set's
// pointer. Callers run the copied hook outside the lock.
template <class Fn>
struct Hook {
    std::mutex lock;
    Fn fn = nullptr;
    void* user = nullptr;

    void set(Fn f, void* u) {
        std::lock_guard g(lock);
        fn = f;
        user = u;
    }
    std::pair<Fn, void*> get() {
        std::lock_guard g(lock);
        return {fn, user};
    }
};

Hook<AxHostTextHook> g_debugCapture;
Hook<AxHostMessageHook> g_message;
Hook<AxHostSleepHook> g_sleep;
Hook<AxHostBeepHook> g_beep;

// Thread-local, so a pump hook set on one thread makes axHostPumpMessages on any other thread do
// nothing.
thread_local AxHostPumpHook t_pump = nullptr;
thread_local unsigned t_lastError = 0;
thread_local void* t_pumpUser = nullptr;
thread_local AxHostTimedPumpHook t_timedPump = nullptr;
thread_local void* t_timedPumpUser = nullptr;

// thread records the installing thread; only forwarding from that thread reaches proc.
struct KeyHook {
    int handle;
    std::thread::id thread;
    AxHostKeyProc proc;
};
std::mutex g_keyLock;
std::vector<KeyHook> g_keyHooks; // oldest first
// Handles start at 1, so 0 can mean a failed install and also "start from the newest" in
// nextKeyHook.
int g_nextKeyHandle = 1;

// Hooks of this thread installed before the given one (0: all), newest first.
AxHostKeyProc nextKeyHook(int after, int* handle) {
    std::lock_guard g(g_keyLock);
    const auto me = std::this_thread::get_id();
    bool passed = after == 0;
    for (auto it = g_keyHooks.rbegin(); it != g_keyHooks.rend(); ++it) {
        if (it->thread != me)
            continue;
        if (passed) {
            *handle = it->handle;
            return it->proc;
        }
        if (it->handle == after)
            passed = true;
    }
    return nullptr;
}

// Starting at position 1 skips the root slash: "/a/b" creates "/a" and then "/a/b" with mode 0700.
// The final stat is needed because EEXIST is also returned when a plain file has that name.
bool makeDirs(const std::string& path) {
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            std::string part = path.substr(0, pos);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The override variable is taken as given, while the XDG or HOME path gets "/axiorav3" appended.
// The result is the length without the terminator; -1 means no HOME, no buf, a buf shorter than
// length + 1, or a folder that could not be created.
int folder(const char* override, const char* xdgVar, const char* homeRel, char* buf, size_t size) {
    std::string path;
    const char* v = override ? std::getenv(override) : nullptr;
    if (v && *v) {
        path = v;
    } else if ((v = std::getenv(xdgVar)) && *v) {
        path = std::string(v) + "/axiorav3";
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home)
            return -1;
        path = std::string(home) + homeRel + "/axiorav3";
    }
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (!buf || path.size() + 1 > size || !makeDirs(path))
        return -1;
    std::memcpy(buf, path.c_str(), path.size() + 1);
    return static_cast<int>(path.size());
}

} // namespace

extern "C" {

// Only the exact value "1" turns it on.
int axHostDebugEnabled(void) {
    const char* v = std::getenv("AXIORA_DEBUG");
    return v && std::strcmp(v, "1") == 0;
}

// The capture hook gets the text whether or not the stderr echo is enabled.
void axHostDebugOutput(const char* text) {
    if (!text)
        return;
    if (axHostDebugEnabled()) {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
    auto [fn, user] = g_debugCapture.get();
    if (fn)
        fn(user, text);
}

void axHostSetDebugCapture(AxHostTextHook hook, void* user) { g_debugCapture.set(hook, user); }

// With no hook it prints "caption: text" and returns 1.
int axHostMessageBox(const char* text, const char* caption, unsigned flags) {
    auto [fn, user] = g_message.get();
    if (fn)
        return fn(user, text ? text : "", caption ? caption : "", flags);
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    return 1;
}

void axHostSetMessageHook(AxHostMessageHook hook, void* user) { g_message.set(hook, user); }

void axHostSetPumpHook(AxHostPumpHook hook, void* user) {
    t_pump = hook;
    t_pumpUser = user;
}

void axHostPumpMessages(int all) {
    if (t_pump)
        t_pump(t_pumpUser, all);
}

void axHostSetTimedPumpHook(AxHostTimedPumpHook hook, void* user) {
    t_timedPump = hook;
    t_timedPumpUser = user;
}

void axHostPumpMessagesFor(unsigned maxMs) {
    if (t_timedPump)
        t_timedPump(t_timedPumpUser, maxMs);
}

// Without a hook, 0 ms yields instead of sleeping.
void axHostSleep(unsigned ms) {
    auto [fn, user] = g_sleep.get();
    if (fn)
        fn(user, ms);
    else if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void axHostSetSleepHook(AxHostSleepHook hook, void* user) { g_sleep.set(hook, user); }

void axHostBeep(unsigned frequency, unsigned durationMs) {
    auto [fn, user] = g_beep.get();
    if (fn) {
        fn(user, frequency, durationMs);
        return;
    }
    // With no hook the beep becomes a debug line, so it is visible only through AXIORA_DEBUG or
    // the capture hook.
    char line[64];
    std::snprintf(line, sizeof line, "beep %u Hz %u ms\n", frequency, durationMs);
    axHostDebugOutput(line);
}

void axHostSetBeepHook(AxHostBeepHook hook, void* user) { g_beep.set(hook, user); }

int axHostInstallKeyHook(AxHostKeyProc proc) {
    if (!proc)
        return 0;
    std::lock_guard g(g_keyLock);
    const int h = g_nextKeyHandle++;
    g_keyHooks.push_back({h, std::this_thread::get_id(), proc});
    return h;
}

// Any thread may remove any handle; returns 1 if the handle was found.
int axHostRemoveKeyHook(int handle) {
    std::lock_guard g(g_keyLock);
    for (auto it = g_keyHooks.begin(); it != g_keyHooks.end(); ++it) {
        if (it->handle == handle) {
            g_keyHooks.erase(it);
            return 1;
        }
    }
    return 0;
}

// Calls the hook that the calling thread installed just before handle, or returns 0 when there is
// none.
intptr_t axHostCallNextKeyHook(int handle, int code, uintptr_t wParam, intptr_t lParam) {
    int next = 0;
    AxHostKeyProc proc = nextKeyHook(handle, &next);
    return proc ? proc(code, wParam, lParam) : 0;
}

intptr_t axHostForwardKey(uintptr_t virtualKey, intptr_t keyFlags) {
    int first = 0;
    AxHostKeyProc proc = nextKeyHook(0, &first);
    return proc ? proc(0 /* HC_ACTION */, virtualKey, keyFlags) : 0;
}

unsigned axHostGetLastError(void) { return t_lastError; }

void axHostSetLastError(unsigned code) { t_lastError = code; }

// The data folder alone can be overridden by AXIORA_DATA_DIR.
int axHostDataDir(char* buf, size_t size) {
    return folder("AXIORA_DATA_DIR", "XDG_DATA_HOME", "/.local/share", buf, size);
}

int axHostConfigDir(char* buf, size_t size) {
    return folder(nullptr, "XDG_CONFIG_HOME", "/.config", buf, size);
}

} // extern "C"
