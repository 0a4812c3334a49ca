#pragma once
// Results of the library's exports: 0 success, these codes, a Windows
// Sockets error number (positive), or the daemon's ReturnValue.
namespace nwsdk {

enum : int {
    ER_INVALID_ARGUMENT = -100,
    ER_SOCKET_CLOSED = -20000,
    ER_SOCKET_CONNECT_ERROR = -20001,
    ER_NO_VALID_REPLY = -20002,
    ER_NOT_LOADED = -20003,
    ER_SHARED_MEMORY_OPEN_ERROR = -20005,
    ER_DAEMON_NOT_READY = -20006,
    ER_DAEMON_ACTIVE_ERROR = -20007,
    ER_INVALID_NODE_ID = -20008,
    ER_INVALID_MAP_INDEX = -20009,
    ER_MUTEX_OPEN_ERROR = -20010,
    ER_INVALID_AXIS = -20011,
    ER_NULL_POINTER = -20012,
    ER_VERSION_MISMATCH = -20013,
    ER_MUTEX_WAIT_ERROR = -20015,
    ER_NOT_SUPPORTED = -500000,
};

// Windows Sockets time-out: a reply that did not come within the response wait.
constexpr int kWsaTimedOut = 10060;
constexpr int kWsaAccess = 10013;

} // namespace nwsdk
