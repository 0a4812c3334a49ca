#pragma once
// A serial port on termios: COM n (1 to 9) is the device AXIORA_COM<n>
// names, by default /dev/ttyS<n-1>. Reads wait with poll() on monotonic
// deadlines; a hang-up or read error ends a wait at once.
#include <cstdint>
#include <string>

namespace kadrun {

std::string SerialDevicePath(int port);

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort() { CloseIfOpen(); }
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens COM port (1 to 9) exclusively: raw, the baud rate (38400 or
    // 19200), 8 or 7 data bits, parity 0 none, 1 odd, 2 even, one stop bit.
    bool Open(int port, int baud, int dataBits, int parity);
    // Discards pending input and closes; the close result.
    int Close();
    int CloseIfOpen() { return fd_ >= 0 ? Close() : 0; }
    bool IsOpen() const { return fd_ >= 0; }
    void SetReadTimeout(int ms) { readTimeoutMs_ = ms; }
    // Bytes written; 0 when closed or on failure.
    int Write(const void* bytes, int count);
    // One read of up to count bytes within ms; the number read, 0 when
    // closed, on failure, on a hang-up or on time-out.
    int Read(void* buffer, int count, int ms);
    int PurgeInput();
    // Waits at most ms for written bytes to leave the port.
    void DrainOutput(int ms);
    // Single bytes until expected arrives (true), max bytes are stored or
    // limitMs pass (false).
    bool ReadUntil(uint8_t expected, uint8_t* buffer, int max, int* received, int limitMs);

private:
    int fd_ = -1;
    int readTimeoutMs_ = 0;
    bool hungUp_ = false; // the peer hung up or the line failed: reads end at once
};

} // namespace kadrun
