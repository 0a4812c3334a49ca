/*
 * Finds the board's device interface, opens a handle to it, and carries every request through
 * control(), which issues the single board control code with a Completion local to that call. When
 * the driver leaves the request pending, control() waits for the completion before returning.
 * SendBoardCommand fills a fixed packet of code and argument words; SendTyped sends a short word
 * array and takes a zeroed reply record; the Read* helpers go through ReadWords, which maps reply
 * words to outputs. handle_ and opened_ are atomics, stored with release and read with acquire.
 * Open has to succeed before any request, or control raises.
 */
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

// snprintf truncates anything past 159 characters, so a long line is cut short rather than
// overrun.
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

    // The driver calls back through this pointer, and the static_cast back is valid because
    // Completion derives from AxBoardOverlapped.
    Completion() { complete = &Completion::onComplete; }


    static void onComplete(AxBoardOverlapped* self, uint32_t st, uint32_t) {
        auto* c = static_cast<Completion*>(self);
        std::lock_guard g(c->m);
        // done is set under m and wait() tests it under m, so a completion that arrives before
        // wait() starts is not lost.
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
    // Enumeration ends at the first index axBoardEnumInterface rejects; any is set even when no
    // path can be read.
    for (int i = 0; axBoardEnumInterface(set, i); ++i) {
        any = true;
        size_t required = 0;
        err = 0;
        // The first call only asks for the size, so an insufficient-buffer error is expected; any
        // other error skips this interface.
        if (!axBoardInterfacePath(set, i, nullptr, 0, &required, &err) && err != kErrorInsufficientBuffer) {
            trace("Error: couldn't get interface detail, (%ld)\n", static_cast<long>(err));
            continue;
        }
        // A required size of 0 still allocates one byte, so buf is non-null unless allocation
        // failed.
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
    // With no path, h is -1 and err stays 2, which the caller then receives in *error.
    const intptr_t h = path ? axBoardOpen(path.get(), &err) : -1;
    handle_.store(h, std::memory_order_release);
    if (h == -1 && error)
        *error = err;
    // The flag is set even when h is -1; control then raises 6 on each request, and a later Open
    // returns 1 at once without trying again.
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
    // Both atomics are cleared only after the driver closes the handle; on failure they stay as
    // they were.
    handle_.store(-1, std::memory_order_release);
    opened_.store(0, std::memory_order_release);
    return 1;
}

int CQuenRTEXWdmMgr::control(const void* in, uint32_t inSize, void* out, uint32_t outSize) {
    // The completion lives on this stack frame, and every pending path waits on it before
    // returning, so the driver never signals a dead object.
    Completion done;
    if (!opened())
        Raise(kErrorDeviceNotConnected);
    const intptr_t h = handle();
    if (h == -1)
        Raise(kErrorInvalidHandle);
    uint32_t returned = 0, err = 0;
    // True means the driver finished at once and nothing will be signalled.
    if (axBoardDeviceIoControl(h, IOCTL_BOARD_COMMAND, in, inSize, out, outSize, &returned, &done, &err))
        return 1;
    // Only 997 means pending; any other error is raised as it stands.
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
    // The one-word output is discarded; callers get results only through pointer words, which they
    // read after the call.
    return control(&packet, sizeof packet, &output, sizeof output);
}

int CQuenRTEXWdmMgr::SendTyped(const int32_t* request, uint32_t requestWords, int32_t* reply,
                               uint32_t replyBytes) {
    // Reply words the driver leaves unwritten read as 0.
    std::memset(reply, 0, replyBytes);
    // Sizes are 4 bytes per word: {0x301, axis, propId} is 3 words, 12 bytes.
    return control(request, requestWords * 4, reply, replyBytes);
}

namespace {

// Sends {code, args...} and copies the first outputs.size() reply words out.
template <size_t ReplyWords>
void ReadWords(CQuenRTEXWdmMgr& ch, std::initializer_list<int32_t> request, std::initializer_list<int32_t*> outputs) {
    // Up to 3 request words; every reader here passes 1 to 3.
    int32_t req[3] = {};
    uint32_t n = 0;
    for (int32_t w : request)
        req[n++] = w;
    int32_t reply[ReplyWords];
    // Outputs take reply words from index 0; ReadSoftLimit's 4-word reply fills 3 outputs and
    // leaves word 3 unread.
    ch.SendTyped(req, n, reply, sizeof reply);
    size_t i = 0;
    for (int32_t* out : outputs)
        *out = reply[i++];
}

} // namespace

int CQuenRTEXWdmMgr::ReadSimulMode(int32_t axis, int32_t* mode) {
    ReadWords<2>(*this, {0x208, axis}, {mode});
    return 1;
}

int CQuenRTEXWdmMgr::ReadMioProperty(int32_t axis, int32_t propId, int32_t* value) {
    ReadWords<2>(*this, {0x301, axis, propId}, {value});
    return 1;
}

int CQuenRTEXWdmMgr::ReadSoftLimit(int32_t axis, int32_t* enable, int32_t* negative, int32_t* positive) {
    ReadWords<4>(*this, {0x305, axis}, {enable, negative, positive});
    return 1;
}

int CQuenRTEXWdmMgr::ReadCorrection(int32_t axis, int32_t* mode, int32_t* amount, int32_t* velocity,
                                    int32_t* counterMask) {
    ReadWords<5>(*this, {0x409, axis}, {mode, amount, velocity, counterMask});
    return 1;
}

int CQuenRTEXWdmMgr::ReadIxSpeedPattern(int32_t map, int32_t* values) {
    // An 8-word reply, of which words 0 to 6 go to values[0] to values[6].
    ReadWords<8>(*this, {0x603, map}, {values, values + 1, values + 2, values + 3, values + 4, values + 5, values + 6});
    return 1;
}

int CQuenRTEXWdmMgr::ReadHomeConfig(int32_t axis, int32_t* mode, int32_t* ezCount, int32_t* escape, int32_t* offset) {
    ReadWords<5>(*this, {0x701, axis}, {mode, ezCount, escape, offset});
    return 1;
}

int CQuenRTEXWdmMgr::ReadHomePosClrMode(int32_t axis, int32_t* mode) {
    ReadWords<2>(*this, {0x703, axis}, {mode});
    return 1;
}

int CQuenRTEXWdmMgr::ReadHomeSpeedPattern(int32_t axis, int32_t* speedMode, int32_t* velocity, int32_t* accel,
                                          int32_t* decel, int32_t* reverseVelocity) {
    ReadWords<6>(*this, {0x705, axis}, {speedMode, velocity, accel, decel, reverseVelocity});
    return 1;
}

int CQuenRTEXWdmMgr::ReadHomeSuccess(int32_t axis, int32_t* success) {
    ReadWords<2>(*this, {0x70A, axis}, {success});
    return 1;
}

int CQuenRTEXWdmMgr::ReadFwSystemState(int32_t* state) {
    // The request is the code alone: one word, 4 bytes.
    ReadWords<1>(*this, {0xE01}, {state});
    return 1;
}

int CQuenRTEXWdmMgr::ReadSpeedPattern(int32_t axis, int32_t* out1, int32_t* out2, int32_t* out3, int32_t* out4,
                                      int32_t* out5, int32_t* out6) {
    int32_t unused = 0;
    // unused takes word 0 so that each list position matches its reply index.
    ReadWords<7>(*this, {0x303, axis}, {&unused, out1, out3, out4, out2, out5, out6});
    return 1;
}

} // namespace quen
