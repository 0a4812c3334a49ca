#pragma once
// The host seam. The libraries never talk to a window system, a debugger or
// the keyboard themselves: they call these hooks, and whoever hosts them
// (the GUI program, a test, an outside program) decides what happens.
// Every hook may be left unset; each function says what happens then.
#include "AxioraExport.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Debug output. Written to stderr when AXIORA_DEBUG=1, and handed to the
 * capture hook when one is set (tests read library debug texts this way). */
typedef void (*AxHostTextHook)(void* user, const char* text);
AXIORA_EXPORT void axHostDebugOutput(const char* text);
AXIORA_EXPORT void axHostSetDebugCapture(AxHostTextHook hook, void* user);
AXIORA_EXPORT int axHostDebugEnabled(void);

/* Message box raised inside a library. flags are the usual MB_* bits
 * (0 = OK only). Without a hook: "caption: text" on stderr, result 1 (OK). */
typedef int (*AxHostMessageHook)(void* user, const char* text, const char* caption, unsigned flags);
AXIORA_EXPORT int axHostMessageBox(const char* text, const char* caption, unsigned flags);
AXIORA_EXPORT void axHostSetMessageHook(AxHostMessageHook hook, void* user);

/* Message pump of the calling thread, run by library waits that let the
 * caller's windows breathe. all != 0: everything pending, 0: one message.
 * Registered per thread; with none registered nothing happens. */
typedef void (*AxHostPumpHook)(void* user, int all);
AXIORA_EXPORT void axHostSetPumpHook(AxHostPumpHook hook, void* user);
AXIORA_EXPORT void axHostPumpMessages(int all);
/* Pumps the calling thread's pending messages for at most maxMs
 * milliseconds (0: only what is due at once). With no hook registered on
 * the thread nothing happens. */
typedef void (*AxHostTimedPumpHook)(void* user, unsigned maxMs);
AXIORA_EXPORT void axHostSetTimedPumpHook(AxHostTimedPumpHook hook, void* user);
AXIORA_EXPORT void axHostPumpMessagesFor(unsigned maxMs);

/* Pauses inside libraries. Without a hook the thread sleeps; tests route
 * them to a virtual clock. */
typedef void (*AxHostSleepHook)(void* user, unsigned ms);
AXIORA_EXPORT void axHostSleep(unsigned ms);
AXIORA_EXPORT void axHostSetSleepHook(AxHostSleepHook hook, void* user);

/* Beep. Without a hook it is only written to the debug output. */
typedef void (*AxHostBeepHook)(void* user, unsigned frequency, unsigned durationMs);
AXIORA_EXPORT void axHostBeep(unsigned frequency, unsigned durationMs);
AXIORA_EXPORT void axHostSetBeepHook(AxHostBeepHook hook, void* user);

/* Thread keyboard hooks. A library installs a hook for the calling thread;
 * the host forwards each key event of that thread (virtual key in wParam,
 * key flags in lParam: bit 29 Alt down, bit 30 key was down before, bit 31
 * key going up). Hooks run newest first; a hook passes the event on with
 * axHostCallNextKeyHook. Handles are positive and never reused. */
typedef intptr_t (*AxHostKeyProc)(int code, uintptr_t wParam, intptr_t lParam);
AXIORA_EXPORT int axHostInstallKeyHook(AxHostKeyProc proc);
AXIORA_EXPORT int axHostRemoveKeyHook(int handle);
AXIORA_EXPORT intptr_t axHostCallNextKeyHook(int handle, int code, uintptr_t wParam, intptr_t lParam);
AXIORA_EXPORT intptr_t axHostForwardKey(uintptr_t virtualKey, intptr_t keyFlags);

/* The calling thread's last error value, shared by every library of the
 * process (a library sets it when an export fails; callers read it after). */
AXIORA_EXPORT unsigned axHostGetLastError(void);
AXIORA_EXPORT void axHostSetLastError(unsigned code);

/* Per-user folders, created owner-only on first use. Each writes the path
 * (NUL-terminated) into buf and returns its length, or -1 when it does not
 * fit or cannot be created.
 *  data:   $AXIORA_DATA_DIR, else $XDG_DATA_HOME/axiorav3, else ~/.local/share/axiorav3
 *  config: $XDG_CONFIG_HOME/axiorav3, else ~/.config/axiorav3 */
AXIORA_EXPORT int axHostDataDir(char* buf, size_t size);
AXIORA_EXPORT int axHostConfigDir(char* buf, size_t size);

#ifdef __cplusplus
} /* extern "C" */

#include <string>

namespace axhost {
// The data folder, or "" when it cannot be made.
inline std::string dataDir() {
    char buf[4096];
    return axHostDataDir(buf, sizeof buf) < 0 ? std::string() : std::string(buf);
}
inline std::string configDir() {
    char buf[4096];
    return axHostConfigDir(buf, sizeof buf) < 0 ? std::string() : std::string(buf);
}
} // namespace axhost
#endif
