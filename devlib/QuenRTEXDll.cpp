#include "QuenRTEXDll.h"

#include "AxioraHost.h"
#include "varl_log_server_sink.h"

namespace quen {
namespace {

// Construction order is the order below; destruction the reverse.
CQuenRTEXDllApp g_app;
CLog g_log;
CQuenRTEXWdmMgr g_channel;
CQuenRTEXEnvMgr g_env;
CQuenRTEXIxMapMgr g_maps;
CQuenRTEXLmMgr g_lists(g_channel);
CQuenRTEXLastError g_lastError(g_channel);
Varl_LogServerSink g_logServer(g_log); // the log-server client
HotKeyState g_hotKeys;
int g_keyboardHook = 0;

// Runs InitInstance once every object above exists, ExitInstance before any
// of them goes away.
struct LibraryLifetime {
    LibraryLifetime() { g_app.InitInstance(); }
    ~LibraryLifetime() { g_app.ExitInstance(); }
} g_lifetime;

} // namespace

CLog& TheLog() { return g_log; }
CQuenRTEXWdmMgr& TheChannel() { return g_channel; }
CQuenRTEXEnvMgr& TheEnv() { return g_env; }
CQuenRTEXIxMapMgr& TheMaps() { return g_maps; }
CQuenRTEXLmMgr& TheLists() { return g_lists; }
CQuenRTEXLastError& TheLastError() { return g_lastError; }
HotKeyState& TheHotKeys() { return g_hotKeys; }

bool CQuenRTEXDllApp::InitInstance() {
    InstallKeyboardHook();
    return true;
}

int CQuenRTEXDllApp::ExitInstance() {
    RemoveKeyboardHook();
    return 0;
}

int InstallKeyboardHook() {
    g_keyboardHook = axHostInstallKeyHook(&KeyboardHookProc);
    return 1;
}

int RemoveKeyboardHook() {
    if (!g_keyboardHook)
        return 1;
    const int r = axHostRemoveKeyHook(g_keyboardHook);
    g_keyboardHook = 0;
    return r;
}

intptr_t KeyboardHookProc(int code, uintptr_t virtualKey, intptr_t keyFlags) {
    try {
        HandleLogHotKey(g_log, g_hotKeys, code, virtualKey, keyFlags);
    } catch (...) {
        // A key event never ends in the library.
    }
    return axHostCallNextKeyHook(g_keyboardHook, code, virtualKey, keyFlags);
}

} // namespace quen
