// Varnel_Log_Server "<server name>": the local log server of the device
// library's log client. Ends cleanly on SIGTERM or SIGINT.
#include "log_server.h"

#include <csignal>
#include <cstdio>
#include <sys/stat.h>

namespace {
volatile std::sig_atomic_t g_stop = 0;
extern "C" void onStop(int) { g_stop = 1; }
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: Varnel_Log_Server \"<server name>\"\n");
        return 2;
    }
    ::umask(077);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::signal(SIGPIPE, SIG_IGN);

    // SIGTERM and SIGINT are taken only while the server waits for a client.
    sigset_t stopSignals, waitMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);
    struct sigaction sa {};
    sa.sa_handler = onStop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    try {
        varllog::LogServer server(argv[1], stdout);
        return server.run(&g_stop, &waitMask);
    } catch (const std::exception& e) {
        std::fprintf(stdout, "log server failed: %s\n", e.what());
        return 1;
    }
}
