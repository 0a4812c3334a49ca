/*
 * Builds this process's IPC suffix once, on first use or during static initialisation, and
 * publishes it in AXIORA_NWSDK_IPC_SUFFIX; when the function-local static is destroyed, it unlinks
 * the named objects.
 */
#include "NwTestIpc.h"

#include <cstdlib>
#include <semaphore.h>
#include <sys/mman.h>
#include <unistd.h>

namespace nwtest {
namespace {

struct Suffix {
    std::string value;
    Suffix() : value(".t" + std::to_string(getpid())) { ::setenv("AXIORA_NWSDK_IPC_SUFFIX", value.c_str(), 1); }
    // Runs at program exit and removes the three shared-memory names and the ready semaphore that
    // carry this suffix.
    ~Suffix() {
        for (const char* base : {"_QNSDK_SHARED_MEMORY_", "NWSDK_LOG_MUTEX", "_NWSDK_MUTEX_"})
            shm_unlink(("/" + std::string(base) + value).c_str());
        sem_unlink(("/DAEMON_ACTIVE_EVENT" + value).c_str());
    }
};

Suffix& suffix() {
    static Suffix s;
    return s;
}

// Set before any test runs.
const bool g_set = (suffix(), true);

} // namespace

const std::string& ipcSuffix() { return suffix().value; }

void unlinkIpc(const std::string& base) { shm_unlink(("/" + base + ipcSuffix()).c_str()); }

} // namespace nwtest
