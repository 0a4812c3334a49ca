#pragma once
// Test helpers for programs that a test starts as its own children.
#include <string>
#include <sys/types.h>
#include <vector>

namespace axtest {

// Makes this process the reaper of orphaned descendants (programs that a
// library starts detached), so a test can wait for them by process id.
void becomeSubreaper();

// Ends a process by its id with SIGTERM and reaps it; returns its exit code
// (-1 when it did not end in time or is not ours to reap).
int stopProcess(pid_t pid);

// Starts program with argv (argv[0] included) and stdin from /dev/null,
// stdout and stderr into outputFile; -1 when it cannot be started.
pid_t spawnProgram(const std::string& program, const std::vector<std::string>& argv, const std::string& outputFile);

} // namespace axtest
