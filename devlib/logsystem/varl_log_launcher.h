#pragma once
// Starting the log server program when no server answers: by absolute path
// only (never along the search path), with argv {program, server name}, no
// shell, in a session of its own, and with bounded waits.
#include <string>

namespace varllog {

struct ServerWaits {
    int startMs = 5000;   // for a started server's socket
    int connectMs = 2000; // connect retries to a server that was found before
};
// Process-wide; tests shorten them.
ServerWaits& serverWaits();

// $AXIORA_LOG_SERVER when it is set (an absolute path; anything else is not
// used), else Varnel_Log_Server beside the binary that holds this code.
// "" when that is no executable file.
std::string serverProgram();

// Starts the program detached (its standard output goes to
// "<data folder>/log/Varnel_Log_Server.out"; no zombie is left behind) and
// waits up to serverWaits().startMs for its socket. true when it answers.
bool startServer(const std::string& serverName);

} // namespace varllog
