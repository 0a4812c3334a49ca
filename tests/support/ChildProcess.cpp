/*
 * Starts and ends child processes for tests with posix_spawn, kill and waitpid. spawnProgram
 * points the child's standard streams at /dev/null and an output file. stopProcess sends SIGTERM,
 * polls a non-blocking waitpid through waitUntil, and falls back to SIGKILL and a blocking reap
 * when the wait runs out.
 */
#include "ChildProcess.h"

#include "WaitUntil.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>

extern char** environ;

namespace axtest {

void becomeSubreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

int stopProcess(pid_t pid) {
    if (pid <= 0 || ::kill(pid, SIGTERM) != 0)
        return -1;
    int status = 0;
    pid_t r = 0;
    // WNOHANG returns 0 while the child still runs. A -1 from waitpid also ends the wait, and then
    // r != pid yields -1.
    const bool ended = waitUntil([&] { return (r = ::waitpid(pid, &status, WNOHANG)) != 0; });
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    return r == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t spawnProgram(const std::string& program, const std::vector<std::string>& argv, const std::string& outputFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // This follows the open of fd 1, so stderr shares the output file and its offset with stdout.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // Copies argv because posix_spawn takes non-const char*, and the copy's buffers must live
    // until the call returns.
    std::vector<std::string> args = argv;
    std::vector<char*> raw;
    for (auto& a : args)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, raw.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace axtest
