// nwSDKDaemon: the networked I/O daemon on simulated nodes. Serves the
// networked SDK on 127.0.0.1 and publishes the node status area. Ends
// cleanly on SIGTERM or SIGINT.
#include "NwDaemon.h"

#include <csignal>
#include <cstdio>

namespace {
volatile int g_stop = 0;
extern "C" void onStop(int) { g_stop = 1; }
} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction sa {};
    sa.sa_handler = onStop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    nwdaemon::Options options;
    std::string error;
    if (!nwdaemon::ParseOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "nwSDKDaemon: %s\n", error.c_str());
        return 2;
    }
    try {
        nwdaemon::Server server(options);
        if (!server.Start(&error)) {
            std::fprintf(stderr, "nwSDKDaemon: %s\n", error.c_str());
            return 1;
        }
        server.Ready();
        const int rc = server.Run(&g_stop);
        server.Cleanup();
        return rc;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nwSDKDaemon: %s\n", e.what());
        return 1;
    }
}
