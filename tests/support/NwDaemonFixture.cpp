/*
 * Runs the nwSDKDaemon program as a child of the test and talks to it over TCP. NwDaemonProcess
 * spawns it with a per-process IPC suffix and polls its output file for the ready line that
 * carries the port. On Stop it terminates and reaps the daemon, unlinks the suffix's shared
 * memory, semaphore, control socket and lock, and clears the environment variables. NwRawClient
 * frames requests as three 32-bit words (total length, sequence, id) plus a payload and reads
 * replies whole by their length. NwDaemonTest starts one daemon per test and expects it to exit
 * with 0.
 */
#include "NwDaemonFixture.h"

#include "ChildProcess.h"
#include "NwOs.h"
#include "WaitUntil.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <semaphore.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace axtest {

namespace {

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string outputFile() {
    // mkstemp creates the file under a unique name; the descriptor is closed because spawnProgram
    // reopens the file by name with O_TRUNC.
    std::string tmpl = (std::filesystem::temp_directory_path() / "axiora-nwdaemon-XXXXXX").string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return {};
    ::close(fd);
    return tmpl;
}

} // namespace

std::string nwDaemonProgram() { return std::string(AXIORA_OUT_DIR) + "/nwSDKDaemon"; }

std::string uniqueIpcSuffix() {
    // Combining the process id with a counter keeps suffixes distinct both between tests of one
    // program and between programs running at once.
    static std::atomic<int> counter{0};
    return "_t" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
}

NwDaemonProcess::~NwDaemonProcess() {
    Stop();
    if (!output_.empty()) ::unlink(output_.c_str());
}

bool NwDaemonProcess::Launch(const std::vector<std::string>& args) {
    if (output_.empty()) output_ = outputFile();
    // A launched-only daemon is not owned, so Stop leaves its IPC objects unless RemoveIpcObjects
    // is called.
    owns_ = false;
    // An explicit --ipc-suffix in args becomes the suffix, so ControlPath and RemoveIpcObjects
    // follow the launched daemon; i + 1 < size keeps the value read in range.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--ipc-suffix") suffix_ = args[i + 1];
    // spawnProgram passes argv unchanged, so argv[0] must be supplied here.
    std::vector<std::string> argv{"nwSDKDaemon"};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = spawnProgram(nwDaemonProgram(), argv, output_);
    return pid_ > 0;
}

int NwDaemonProcess::Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    pid_t r = 0;
    // The wait is bounded to 20 s; on time-out pid_ is kept so that Stop can still end the
    // process.
    const bool ended = waitUntil([&] { return (r = ::waitpid(pid_, &status, WNOHANG)) != 0; }, std::chrono::seconds(20));
    if (!ended) return -1;
    pid_ = -1;
    return r > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool NwDaemonProcess::Start(const std::vector<std::string>& extraArgs, bool setEnvironment) {
    suffix_ = uniqueIpcSuffix();
    // Port 0 lets the daemon pick a free port, which it reports on its ready line.
    std::vector<std::string> args{"--port", "0", "--ipc-suffix", suffix_};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    if (!Launch(args)) return false;
    const std::string marker = "nwSDKDaemon ready 127.0.0.1:";
    std::size_t at = std::string::npos;
    const bool ready = waitUntil(
        [&] {
            const std::string out = Output();
            at = out.find(marker);
            // The line must end in a newline, so the port digits are complete before they are
            // parsed, e.g. "...127.0.0.1:40123\n".
            if (at != std::string::npos && out.find('\n', at) != std::string::npos) return true;
            int status = 0;
            // A child that exits before it is ready is reaped here and pid_ is cleared, which ends
            // the wait early and makes Start fail.
            return ::waitpid(pid_, &status, WNOHANG) == pid_ ? (pid_ = -1, true) : false;
        },
        std::chrono::seconds(20));
    if (!ready || pid_ <= 0 || at == std::string::npos) {
        // owns_ is still false at this point, so Stop only ends and reaps the process and leaves
        // its IPC objects.
        Stop();
        return false;
    }
    // strtoul reads the digits after the colon and stops at the newline; text it cannot parse
    // gives 0, which makes Start return false.
    port_ = uint16_t(std::strtoul(Output().c_str() + at + marker.size(), nullptr, 10));
    owns_ = true;
    if (setEnvironment) {
        ::setenv("AXIORA_NWSDK_PORT", std::to_string(port_).c_str(), 1);
        ::setenv("AXIORA_NWSDK_IPC_SUFFIX", suffix_.c_str(), 1);
        envSet_ = true;
    }
    return port_ != 0;
}

int NwDaemonProcess::Terminate() {
    // The control client is dropped first, so its connection closes before the daemon is
    // signalled.
    control_.reset();
    int code = -1;
    if (pid_ > 0) {
        // stopProcess returns -1 when the daemon needed SIGKILL or could not be reaped; pid_ is
        // cleared either way.
        code = stopProcess(pid_);
        pid_ = -1;
    }
    return code;
}

int NwDaemonProcess::Stop() {
    const int code = Terminate();
    if (owns_ && !suffix_.empty()) RemoveIpcObjects();
    owns_ = false;
    if (envSet_) {
        ::unsetenv("AXIORA_NWSDK_PORT");
        ::unsetenv("AXIORA_NWSDK_IPC_SUFFIX");
        envSet_ = false;
    }
    return code;
}

void NwDaemonProcess::RemoveIpcObjects() {
    for (const char* base : {"_QNSDK_SHARED_MEMORY_", "_NWSDK_MUTEX_", "NWSDK_LOG_MUTEX"})
        nwos::UnlinkShm("/" + std::string(base) + suffix_);
    ::sem_unlink(("/DAEMON_ACTIVE_EVENT" + suffix_).c_str());
    const std::string control = ControlPath();
    if (!control.empty()) {
        ::unlink(control.c_str());
        // The lock file sits beside the control socket: for a control path in some directory, the
        // lock is that directory + "/daemon" + suffix + ".lock".
        const std::string lock = control.substr(0, control.rfind('/')) + "/daemon" + suffix_ + ".lock";
        ::unlink(lock.c_str());
    }
}

// Rereads the whole file on each call, so the result reflects output so far; Start's poll calls it
// repeatedly.
std::string NwDaemonProcess::Output() const { return output_.empty() ? std::string() : slurp(output_); }

nwdaemon::ControlClient& NwDaemonProcess::Control() {
    // The client is created once and reconnected when not connected; after Terminate resets it,
    // the next call builds a new one.
    if (!control_) control_ = std::make_unique<nwdaemon::ControlClient>();
    if (!control_->Connected()) control_->Connect(ControlPath());
    return *control_;
}

std::vector<std::string> NwDaemonProcess::Journal() {
    auto lines = Control().Command("journal");
    // The check for empty guards against a command that returned no lines.
    if (!lines.empty()) lines.pop_back(); // the "ok" line
    return lines;
}

// ---- Raw client -------------------------------------------------------------------

NwRawClient::~NwRawClient() { Close(); }

bool NwRawClient::Connect(uint16_t port) {
    // Closing first keeps a reconnect from leaking the previous socket.
    Close();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return false;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fd_ = fd;
    return true;
}

void NwRawClient::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool NwRawClient::SendBytes(const std::vector<uint8_t>& bytes) {
    // The frame goes out in one send, and a partial send counts as failure. MSG_NOSIGNAL turns a
    // closed peer into an error instead of SIGPIPE.
    return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == long(bytes.size());
}

bool NwRawClient::Send(uint32_t sequence, uint32_t id, const std::vector<uint8_t>& payload) {
    Payload p;
    // The total length counts the 12 header bytes too: a 4-byte payload gives 16.
    p.I32(int32_t(12 + payload.size())).I32(int32_t(sequence)).I32(int32_t(id));
    std::vector<uint8_t> frame = p.bytes();
    frame.insert(frame.end(), payload.begin(), payload.end());
    return SendBytes(frame);
}

std::vector<uint8_t> NwRawClient::Receive(int timeoutMs, std::vector<uint8_t>* raw) {
    std::vector<uint8_t> got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The first read takes only the 4-byte length; later reads request exactly the rest of the
    // frame.
    std::size_t want = 4;
    while (got.size() < want) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        // poll gets the time still left, so the whole receive keeps to a single deadline.
        if (fd_ < 0 || left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) break;
        uint8_t b[1100];
        // Never read past this frame: the next one stays for the next call.
        const long n = ::recv(fd_, b, want - got.size(), 0);
        if (n <= 0) break;
        got.insert(got.end(), b, b + n);
        if (got.size() == 4 && want == 4) {
            const uint32_t total = uint32_t(readI32(got, 0));
            // A length outside 12..1024 stops the read; 1024 bytes always fit in b.
            if (total < 12 || total > 1024) break;
            want = total;
        }
    }
    if (raw) *raw = got;
    // Only a complete frame is returned. A partial or rejected one returns empty, while raw still
    // holds what arrived.
    return got.size() == want && want >= 12 ? got : std::vector<uint8_t>{};
}

std::vector<uint8_t> NwRawClient::ReceiveAvailable(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    if (fd_ < 0 || ::poll(&p, 1, timeoutMs) <= 0) return {};
    uint8_t b[2048];
    // One recv may hold part of a frame or several frames.
    const long n = ::recv(fd_, b, sizeof b, 0);
    return n > 0 ? std::vector<uint8_t>(b, b + n) : std::vector<uint8_t>{};
}

bool NwRawClient::WaitClosed(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (fd_ >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) return false;
        uint8_t b[256];
        const long n = ::recv(fd_, b, sizeof b, 0);
        // 0 means an orderly close and ECONNRESET a reset. Any data that arrives is discarded and
        // the wait goes on.
        if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
    }
    return false;
}

std::vector<uint8_t> NwRawClient::Call(uint32_t id, const std::vector<uint8_t>& payload, uint32_t* header) {
    // Pre-increment makes the first call use sequence 1.
    if (!Send(++sequence_, id, payload)) return {};
    std::vector<uint8_t> frame = Receive();
    if (frame.size() < 12) return {};
    if (header)
        for (int i = 0; i < 3; ++i) header[i] = uint32_t(readI32(frame, std::size_t(4 * i)));
    return std::vector<uint8_t>(frame.begin() + 12, frame.end());
}

// ---- Payloads ---------------------------------------------------------------------

Payload& Payload::I32(int32_t v) { return Bytes(&v, 4); }
// Appends the value's bytes in host byte order, as I32 does.
Payload& Payload::F64(double v) { return Bytes(&v, 8); }
Payload& Payload::Bytes(const void* p, std::size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    b_.insert(b_.end(), c, c + n);
    return *this;
}

int32_t readI32(const std::vector<uint8_t>& b, std::size_t at) {
    int32_t v = 0;
    // An offset without 4 bytes after it yields 0 instead of reading past the end.
    if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
    return v;
}

double readF64(const std::vector<uint8_t>& b, std::size_t at) {
    double v = 0;
    // An offset without 8 bytes after it yields 0, as in readI32.
    if (at + 8 <= b.size()) std::memcpy(&v, b.data() + at, 8);
    return v;
}

// ---- Fixture ----------------------------------------------------------------------

void NwDaemonTest::SetUp() { ASSERT_TRUE(daemon.Start(DaemonArgs())) << daemon.Output(); }

// A non-zero exit after SIGTERM, including -1 for a forced kill, fails the test and prints the
// daemon's output.
void NwDaemonTest::TearDown() { EXPECT_EQ(daemon.Stop(), 0) << daemon.Output(); }

} // namespace axtest
