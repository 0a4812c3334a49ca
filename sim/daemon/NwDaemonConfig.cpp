// The simulated nodes' configuration commands: limits, speeds, modes and the other per-axis settings.
#include "NwDaemonFamily.h"

namespace nwdaemon {

bool NodeSystem::dispatchConfig(uint32_t id, const void* request, void* reply, ReplyWait* wait, int32_t* rv) {
    (void)request;
    (void)reply;
    (void)wait;
    (void)rv;
    switch (id) {
    default: return false;
    }
}

} // namespace nwdaemon
