#pragma once
// The frame every export runs its body in: whatever the body raises ends at
// ExportExceptionFilter, and nothing leaves the export.
#include "WinError.h"

#include <cstdint>
#include <new>

namespace quen {

// Known codes: sets the thread's last error and *result = -code. Any other
// code shows the unknown-error message and ends the process (exit code 70).
void ExportExceptionFilter(const char* name, uint32_t code, int32_t* result) noexcept;

// True for the nine codes that become negative results.
bool IsReportedCode(uint32_t code) noexcept;

template <class Body>
int32_t RunExport(const char* name, Body&& body) noexcept {
    int32_t result = 0;
    try {
        body(result);
    } catch (const DeviceFault& f) {
        ExportExceptionFilter(name, f.code, &result);
    } catch (const std::bad_alloc&) {
        ExportExceptionFilter(name, kErrorNotEnoughMemory, &result);
    } catch (...) {
        ExportExceptionFilter(name, kCppExceptionCode, &result);
    }
    return result;
}

} // namespace quen
