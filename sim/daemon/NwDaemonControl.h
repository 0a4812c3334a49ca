// The test client of the daemon's control socket: one line per command, the
// answer's lines back (data lines, then "ok ..." or "error ..."). Production
// code never links it.
#pragma once

#include <string>
#include <vector>

namespace nwdaemon {

// $XDG_RUNTIME_DIR/axiorav3-nwsdk/control<suffix> (the daemon's default).
std::string ControlPath(const std::string& ipcSuffix);

class ControlClient {
public:
    ControlClient() = default;
    explicit ControlClient(const std::string& path) { Connect(path); }
    ~ControlClient();
    ControlClient(const ControlClient&) = delete;
    ControlClient& operator=(const ControlClient&) = delete;

    bool Connect(const std::string& path);
    bool Connected() const { return fd_ >= 0; }
    void Close();

    // Sends the line and returns the answer's lines, the last one "ok ..." or
    // "error ..."; empty when the daemon did not answer within a few seconds.
    std::vector<std::string> Command(const std::string& line);
    // The last line of the answer only.
    std::string Status(const std::string& line);
    bool Ok(const std::string& line) { return Status(line).rfind("ok", 0) == 0; }

private:
    int fd_ = -1;
    std::string buffer_;
};

} // namespace nwdaemon
