// The simulated nodes' I/O commands: digital, analog, counters, pulsers and following.
#include "NwDaemonFamily.h"

namespace nwdaemon {

bool NodeSystem::dispatchIo(uint32_t id, const void* request, void* reply, ReplyWait* wait, int32_t* rv) {
    (void)request;
    (void)reply;
    (void)wait;
    (void)rv;
    switch (id) {
    default: return false;
    }
}

} // namespace nwdaemon
