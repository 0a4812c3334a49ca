// The simulated nodes' motion commands: starts, homes, interpolation maps and their waits.
#include "NwDaemonFamily.h"

namespace nwdaemon {

bool NodeSystem::dispatchMotion(uint32_t id, const void* request, void* reply, ReplyWait* wait, int32_t* rv) {
    (void)request;
    (void)reply;
    (void)wait;
    (void)rv;
    switch (id) {
    default: return false;
    }
}

} // namespace nwdaemon
