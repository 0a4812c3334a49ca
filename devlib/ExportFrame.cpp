/*
 * Turns a code raised inside an export into the export's outcome: a code IsReportedCode accepts
 * becomes the thread's last error and a negated result, and any other code shows a message box
 * naming the export and the running executable, then ends the process. RunExport sends every
 * exception it catches here.
 */
#include "ExportFrame.h"

#include "AxioraHost.h"

#include <climits>
#include <cstdio>
#include <unistd.h>

namespace quen {

uint32_t LastError() { return axHostGetLastError(); }
void SetLastError(uint32_t code) { axHostSetLastError(code); }

bool IsReportedCode(uint32_t code) noexcept {
    switch (code) {
    case kErrorInvalidHandle:
    case kErrorNotReady:
    case kErrorBadCommand:
    case kErrorDevNotExist:
    case kErrorInvalidParameter:
    case kErrorOpenFailed:
    case kErrorAlreadyExists:
    case kErrorNotFound:
    case kErrorDeviceNotConnected:
        return true;
    default:
        return false;
    }
}

void ExportExceptionFilter(const char* name, uint32_t code, int32_t* result) noexcept {
    if (IsReportedCode(code)) {
        SetLastError(code);
        *result = -static_cast<int32_t>(code);
        return;
    }
    char text[512];
    std::snprintf(text, sizeof text, "An unknown error [%08d] occurred after [%s] function called",
                  static_cast<int32_t>(code), name ? name : "");
    char exe[PATH_MAX] = {};
    // readlink does not terminate what it writes and returns -1 on failure, so the end is set by
    // hand, and a failed read gives an empty executable name in the caption.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    exe[n > 0 ? n : 0] = '\0';
    char caption[PATH_MAX + 32];
    std::snprintf(caption, sizeof caption, "Unknown error in [%s]", exe);
    axHostMessageBox(text, caption, 0);
    // A crash must not look like success to whoever started the process.
    ::_exit(70);
}

} // namespace quen
