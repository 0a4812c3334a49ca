// The daemon stand-in as a child of the benchmark, on the virtual clock
// unless asked otherwise, with IPC names and a port of its own; the networked SDK finds it through
// the AXIORA_NWSDK_ variables set here. Its status area is mapped read-only
// for the bare reads.
#pragma once
#include "SharedStatus.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

class BenchDaemon {
public:
    // topologyText: node lines as the topology file takes them; empty for the
    // built-in nodes. cpu: the one it runs on (-1: any). realClock: it ticks
    // by itself, as a user runs it.
    explicit BenchDaemon(const std::string& topologyText = {}, int cpu = -1, bool realClock = false) {
        static int serial = 0;
        suffix_ = "_bench" + std::to_string(::getpid()) + "_" + std::to_string(++serial);
        std::vector<std::string> args = {"nwSDKDaemon", "--port", "0", "--ipc-suffix", suffix_};
        if (!realClock) args.push_back("--virtual-clock");
        if (!topologyText.empty()) {
            topologyFile_ = "/tmp/nwdaemon-bench-topology" + suffix_ + ".txt";
            std::ofstream(topologyFile_) << topologyText;
            args.push_back("--topology");
            args.push_back(topologyFile_);
        }
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string program = std::string(AXIORA_OUT_DIR) + "/nwSDKDaemon";
        const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (rc != 0) {
            pid_ = -1;
            ::close(out[0]);
            return;
        }
        if (cpu >= 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(cpu, &set);
            ::sched_setaffinity(pid_, sizeof set, &set);
        }
        // "nwSDKDaemon ready 127.0.0.1:<port>", within 10 s.
        std::string line;
        ::fcntl(out[0], F_SETFL, O_NONBLOCK);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        char ch;
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            if (::read(out[0], &ch, 1) == 1) line += ch;
            else ::usleep(2000);
        }
        ::close(out[0]);
        const auto colon = line.rfind(':');
        if (line.find("ready") == std::string::npos || colon == std::string::npos) return;
        port_ = uint16_t(std::atoi(line.c_str() + colon + 1));
        ::setenv("AXIORA_NWSDK_PORT", std::to_string(port_).c_str(), 1);
        ::setenv("AXIORA_NWSDK_IPC_SUFFIX", suffix_.c_str(), 1);
        const int fd = ::shm_open(("/_QNSDK_SHARED_MEMORY_" + suffix_).c_str(), O_RDONLY, 0);
        if (fd < 0) return;
        void* p = ::mmap(nullptr, nwsdk::kSharedStatusSize, PROT_READ, MAP_SHARED, fd, 0);
        ::close(fd);
        if (p == MAP_FAILED) return;
        status_ = static_cast<const nwsdk::_SHARED_STATUS*>(p);
    }
    // SIGTERM: the daemon removes its objects and the library's of its suffix.
    ~BenchDaemon() {
        if (status_) ::munmap(const_cast<nwsdk::_SHARED_STATUS*>(status_), nwsdk::kSharedStatusSize);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int st = 0;
            ::waitpid(pid_, &st, 0);
        }
        if (!topologyFile_.empty()) std::remove(topologyFile_.c_str());
    }
    BenchDaemon(const BenchDaemon&) = delete;
    BenchDaemon& operator=(const BenchDaemon&) = delete;

    bool ok() const { return status_ != nullptr; }
    pid_t pid() const { return pid_; }
    uint16_t port() const { return port_; }
    const std::string& suffix() const { return suffix_; }
    const nwsdk::_SHARED_STATUS* status() const { return status_; }

private:
    pid_t pid_ = -1;
    uint16_t port_ = 0;
    const nwsdk::_SHARED_STATUS* status_ = nullptr;
    std::string suffix_, topologyFile_;
};

// A loopback TCP connection to the port with TCP_NODELAY, or -1.
inline int connectTo(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    const int one = 1;
    if (fd >= 0) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// One nwutlSyncCount_Get frame for node 1 straight to the daemon, and its whole reply.
inline bool syncCountFrame(int fd) {
    const int32_t frame[4] = {16, 1, 0x100016F, 1};
    if (::send(fd, frame, sizeof frame, MSG_NOSIGNAL) != long(sizeof frame)) return false;
    uint8_t reply[64];
    std::size_t got = 0;
    while (got < 4 || got < std::size_t(reply[0] | reply[1] << 8)) {
        const long n = ::recv(fd, reply + got, sizeof reply - got, 0);
        if (n <= 0) return false;
        got += std::size_t(n);
    }
    return true;
}
