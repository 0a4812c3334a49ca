#include "QuenRTEXWdmMgr.h"

#include "AxioraHost.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

namespace quen {
namespace {

void trace(const char* fmt, long value) {
    char line[160];
    std::snprintf(line, sizeof line, fmt, value);
    axHostDebugOutput(line);
}

// One completion object per request: the driver signals it when it finishes
// a request it left pending. (Not kept per thread: a thread-local object with
// a destructor would pin the library in memory after dlclose.)
struct Completion : AxBoardOverlapped {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    uint32_t status = 0;

    Completion() { complete = &Completion::onComplete; }


    static void onComplete(AxBoardOverlapped* self, uint32_t st, uint32_t) {
        auto* c = static_cast<Completion*>(self);
        std::lock_guard g(c->m);
        c->status = st;
        c->done = true;
        c->cv.notify_all();
    }

    uint32_t wait() {
        std::unique_lock g(m);
        cv.wait(g, [this] { return done; });
        return status;
    }
};

} // namespace

int CQuenRTEXWdmMgr::Open(int, uint32_t* error) {
    if (opened())
        return 1;
    uint32_t err = 0;
    const int set = axBoardGetInterfaces(kind_, &err);
    if (set < 0) {
        trace("SetupDiGetClassDevs failed, GetLastError() = %ld\n", static_cast<long>(err));
        return 0;
    }
    bool any = false;
    std::unique_ptr<char[]> path;
    for (int i = 0; axBoardEnumInterface(set, i); ++i) {
        any = true;
        size_t required = 0;
        err = 0;
        if (!axBoardInterfacePath(set, i, nullptr, 0, &required, &err) && err != kErrorInsufficientBuffer) {
            trace("Error: couldn't get interface detail, (%ld)\n", static_cast<long>(err));
            continue;
        }
        std::unique_ptr<char[]> buf(new (std::nothrow) char[required ? required : 1]);
        if (!buf) {
            axHostDebugOutput("Error: Buffer allocation failed\n");
            continue;
        }
        if (!axBoardInterfacePath(set, i, buf.get(), required, &required, &err)) {
            trace("Error: SetupDiGetDeviceInterfaceDetail failed (%ld)\n", static_cast<long>(err));
            continue;
        }
        path = std::move(buf); // the last readable interface wins
    }
    axBoardDestroyInterfaces(set);
    if (!any)
        return 0;
    // No readable path is a board that cannot be opened.
    err = kErrorFileNotFound;
    const intptr_t h = path ? axBoardOpen(path.get(), &err) : -1;
    handle_.store(h, std::memory_order_release);
    if (h == -1 && error)
        *error = err;
    opened_.store(1, std::memory_order_release);
    return 1;
}

int CQuenRTEXWdmMgr::Close() {
    const intptr_t h = handle();
    if (h == -1 || !opened())
        return 0;
    uint32_t err = 0;
    if (!axBoardClose(h, &err))
        return 0;
    handle_.store(-1, std::memory_order_release);
    opened_.store(0, std::memory_order_release);
    return 1;
}

int CQuenRTEXWdmMgr::control(const void* in, uint32_t inSize, void* out, uint32_t outSize) {
    Completion done;
    if (!opened())
        Raise(kErrorDeviceNotConnected);
    const intptr_t h = handle();
    if (h == -1)
        Raise(kErrorInvalidHandle);
    uint32_t returned = 0, err = 0;
    if (axBoardDeviceIoControl(h, IOCTL_BOARD_COMMAND, in, inSize, out, outSize, &returned, &done, &err))
        return 1;
    if (err != kErrorIoPending)
        Raise(err);
    // A request that completes with an error failed like one refused at once.
    if (const uint32_t st = done.wait())
        Raise(st);
    return 1;
}

int CQuenRTEXWdmMgr::SendBoardCommand(uint32_t code, std::initializer_list<BoardWord> words) {
    BoardCommandPacket packet;
    packet.code = code;
    packet.pad = 0;
    int i = 0;
    for (const BoardWord& w : words)
        if (i < AX_BOARD_PACKET_WORDS)
            packet.words[i++] = w.value;
    // The words behind the last argument carry nothing: zeros.
    for (; i < AX_BOARD_PACKET_WORDS; ++i)
        packet.words[i] = 0;
    uint32_t output = 0;
    return control(&packet, sizeof packet, &output, sizeof output);
}

int CQuenRTEXWdmMgr::SendTyped(const int32_t* request, uint32_t requestWords, int32_t* reply,
                               uint32_t replyBytes) {
    std::memset(reply, 0, replyBytes);
    return control(request, requestWords * 4, reply, replyBytes);
}

int CQuenRTEXWdmMgr::ReadSimulMode(int32_t axis, int32_t* mode) {
    const int32_t request[2] = {0x208, axis};
    int32_t reply[2];
    SendTyped(request, 2, reply, sizeof reply);
    *mode = reply[0];
    return 1;
}

} // namespace quen
