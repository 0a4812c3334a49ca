/*
 * Wraps a termios serial device: Open configures the port and claims it exclusively, Write and
 * Read move bytes against monotonic deadlines with poll(), and ReadUntil builds a byte-by-byte
 * wait on top of Read. The descriptor and the hang-up flag are shared state: a hang-up seen by
 * Read makes every later Read and ReadUntil return at once until Open succeeds again. Close drops
 * pending input but lets queued output finish.
 */
#include "SerialPort.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace kadrun {
namespace {

using Clock = std::chrono::steady_clock;

// Clamps a passed deadline to 0, because poll() treats a negative time-out as an endless wait.
int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

} // namespace

// Port 3, for example, uses AXIORA_COM3 when that variable is set and not empty, and /dev/ttyS2
// otherwise.
std::string SerialDevicePath(int port) {
    const std::string var = "AXIORA_COM" + std::to_string(port);
    if (const char* v = std::getenv(var.c_str()); v && *v)
        return v;
    return "/dev/ttyS" + std::to_string(port - 1);
}

bool SerialPort::Open(int port, int baud, int dataBits, int parity) {
    // A port that is already open is never reopened; the caller must close it first.
    if (port < 1 || port > 9 || fd_ >= 0)
        return false;
    const int fd = ::open(SerialDevicePath(port).c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    termios t{};
    // Only a terminal, and only one user of it (root passes TIOCEXCL, not the lock).
    if (!::isatty(fd) || ::ioctl(fd, TIOCEXCL) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::tcgetattr(fd, &t) != 0) {
        ::close(fd);
        return false;
    }
    ::cfmakeraw(&t);
    // 9600 also maps to its own speed; any other rate falls back to 38400.
    const speed_t speed = baud == 19200 ? B19200 : baud == 38400 ? B38400 : baud == 9600 ? B9600 : B38400;
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD);
    t.c_cflag |= (dataBits == 7 ? CS7 : CS8) | CLOCAL | CREAD;
    // Any parity value other than 1 or 2 leaves parity off.
    if (parity == 1)
        t.c_cflag |= PARENB | PARODD;
    else if (parity == 2)
        t.c_cflag |= PARENB;
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        ::close(fd);
        return false;
    }
    // A fresh open clears the hang-up seen on any earlier descriptor.
    fd_ = fd;
    hungUp_ = false;
    return true;
}

int SerialPort::Close() {
    if (fd_ < 0)
        return 0;
    // Pending input is dropped; output already written still goes out (dropping
    // it lost the answer byte that ends an exchange).
    ::tcflush(fd_, TCIFLUSH);
    const int r = ::close(fd_);
    fd_ = -1;
    // Returns 1 when close() succeeds and 0 when it fails, unlike close() itself.
    return r == 0 ? 1 : 0;
}

int SerialPort::Write(const void* bytes, int count) {
    if (fd_ < 0 || !bytes || count <= 0)
        return 0;
    const auto* p = static_cast<const uint8_t*>(bytes);
    int done = 0;
    // One 2 s budget covers the whole write, not each chunk.
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (done < count) {
        const ssize_t n = ::write(fd_, p + done, static_cast<size_t>(count - done));
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd pfd{fd_, POLLOUT, 0};
            if (::poll(&pfd, 1, remainingMs(deadline)) <= 0 || (pfd.revents & (POLLERR | POLLHUP)))
                break;
            continue;
        }
        // Any other error, or a zero-byte write, stops the loop; the partial count is returned.
        break;
    }
    return done;
}

int SerialPort::Read(void* buffer, int count, int ms) {
    // The time-out is stored even when the call then returns early.
    SetReadTimeout(ms);
    if (fd_ < 0 || !buffer || count <= 0 || hungUp_)
        return 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(readTimeoutMs_);
    for (;;) {
        pollfd pfd{fd_, POLLIN, 0};
        const int rc = ::poll(&pfd, 1, remainingMs(deadline));
        if (rc < 0 && errno == EINTR)
            continue;
        // A time-out or a poll() failure returns 0 without marking the line as hung up.
        if (rc <= 0)
            return 0;
        if (pfd.revents & POLLIN) {
            const ssize_t n = ::read(fd_, buffer, static_cast<size_t>(count));
            if (n > 0)
                return static_cast<int>(n);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
        }
        // A hang-up or an error: nothing more will come.
        hungUp_ = true;
        return 0;
    }
}

void SerialPort::DrainOutput(int ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    int queued = 0;
    // Checks the driver's output queue every 200 µs; a failing ioctl also ends the wait.
    while (fd_ >= 0 && ::ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0 && Clock::now() < deadline)
        ::usleep(200);
}

int SerialPort::PurgeInput() {
    if (fd_ >= 0)
        ::tcflush(fd_, TCIFLUSH);
    return 0;
}

// received is both input and output: bytes go in from buffer[*received], so the caller sets it,
// usually to 0. The matching byte is stored and counted too.
bool SerialPort::ReadUntil(uint8_t expected, uint8_t* buffer, int max, int* received, int limitMs) {
    if (!buffer || !received)
        return false;
    const auto start = Clock::now();
    while (*received < max) {
        uint8_t b = 0;
        // Each try waits only 1 ms, so the limitMs check below runs often.
        if (Read(&b, 1, 1) == 1) {
            buffer[(*received)++] = b;
            if (b == expected)
                return true;
        } else if (fd_ < 0 || hungUp_) {
            return false;
        }
        if (Clock::now() - start > std::chrono::milliseconds(limitMs))
            return false;
    }
    return false;
}

} // namespace kadrun
