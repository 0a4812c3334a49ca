/*
 * Finds the server program, starts it detached from this process and waits for its socket to
 * answer. startServer resolves the socket path and the program. spawnDetached runs the program
 * through an intermediate child, with its output in the data folder. The loop then polls
 * connectToServer until the server answers or startMs passes. serverWaits holds the wait times
 * shared by this loop and the client's reconnect wait.
 */
#include "varl_log_launcher.h"

#include "AxioraHost.h"
#include "varl_log_socket.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace varllog {
namespace {

constexpr char kProgramName[] = "Varnel_Log_Server";

// Accepts only an absolute path to an existing regular file that this process may execute.
bool executableFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && path[0] == '/' && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The folder of the binary (library or program) this code was linked into.
std::string ownFolder() {
    Dl_info info{};
    std::string file;
    // dladdr on a function of this code names the library or program containing it. A name without
    // a slash cannot be resolved to a folder, so /proc/self/exe is read instead.
    if (::dladdr(reinterpret_cast<void*>(&ownFolder), &info) && info.dli_fname &&
        std::string(info.dli_fname).find('/') != std::string::npos) {
        char resolved[PATH_MAX];
        if (::realpath(info.dli_fname, resolved))
            file = resolved;
    }
    if (file.empty()) {
        char buf[PATH_MAX];
        // readlink writes no terminating NUL, so only the n bytes it returned are taken.
        const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0)
            return {};
        file.assign(buf, static_cast<size_t>(n));
    }
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

// Server output goes to "<data folder>/log/Varnel_Log_Server.out", or to /dev/null when that
// folder is unavailable.
std::string outputFile() {
    const std::string data = axhost::dataDir();
    if (data.empty())
        return "/dev/null";
    const std::string log = data + "/log";
    if (::mkdir(log.c_str(), 0700) != 0 && errno != EEXIST)
        return "/dev/null";
    return log + "/" + kProgramName + ".out";
}

// Spawns through a short-lived intermediate child, which is reaped here; the
// server itself is then nobody's child in this process.
bool spawnDetached(const std::string& program, const std::string& serverName) {
    const std::string out = outputFile();
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // The server gets /dev/null as stdin, the output file as stdout and stderr, and no descriptors
    // above 2. It also runs in a new session with an empty signal mask and default actions for all
    // signals, so nothing this process blocks or ignores carries over.
    bool ok = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
              posix_spawn_file_actions_addopen(&actions, 1, out.c_str(),
                                               O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600) == 0 &&
              posix_spawn_file_actions_adddup2(&actions, 1, 2) == 0 &&
              posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
              posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                  POSIX_SPAWN_SETSIGDEF) == 0 &&
              posix_spawnattr_setsigmask(&attr, &none) == 0 && posix_spawnattr_setsigdefault(&attr, &all) == 0;

    std::string arg0 = program, arg1 = serverName;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    if (ok) {
        // The intermediate child only spawns the server and exits with 0 or 1; the server's pid is
        // not kept.
        const pid_t mid = ::fork();
        if (mid == 0) {
            pid_t server = 0;
            const int rc = ::posix_spawn(&server, program.c_str(), &actions, &attr, argv, environ);
            ::_exit(rc == 0 ? 0 : 1);
        }
        if (mid < 0) {
            ok = false;
        } else {
            int status = 0;
            pid_t r;
            do {
                r = ::waitpid(mid, &status, 0);
            } while (r < 0 && errno == EINTR);
            // ECHILD: the host reaps its children itself; the socket wait decides.
            if (r == mid)
                ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return ok;
}

} // namespace

// One static instance, shared by startServer and the client's reconnect wait.
ServerWaits& serverWaits() {
    static ServerWaits waits;
    return waits;
}

std::string serverProgram() {
    // A set AXIORA_LOG_SERVER wins outright: if it does not name an executable file, the result is
    // empty and the own folder is not tried.
    if (const char* named = std::getenv("AXIORA_LOG_SERVER"); named && *named)
        return executableFile(named) ? std::string(named) : std::string();
    const std::string dir = ownFolder();
    if (dir.empty())
        return {};
    const std::string path = dir + "/" + kProgramName;
    return executableFile(path) ? path : std::string();
}

bool startServer(const std::string& serverName) {
    const std::string path = socketPath(serverName);
    const std::string program = serverProgram();
    if (path.empty() || program.empty() || !spawnDetached(program, serverName))
        return false;
    // Polls every 10 ms. A Foreign socket ends the wait at once; an Absent one is retried until
    // startMs has passed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(serverWaits().startMs);
    while (true) {
        int fd = -1;
        const ConnectResult r = connectToServer(path, &fd);
        if (r == ConnectResult::Connected) {
            ::close(fd); // an empty connection: the server drops it
            return true;
        }
        if (r == ConnectResult::Foreign || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace varllog
