/*
 * Simulates a motion board behind a device-control entry point, with hooks a test uses to steer
 * it. control() takes each request under the board's lock, first moves the engine on by the
 * clock's elapsed time, then applies any armed failure and either runs the request at once,
 * completes it through its overlapped callback, or holds it until releasePending(). execute()
 * sends packets of exactly command-packet size to the listed, generic or family handlers and any
 * other size to the typed path, and either may be journalled. One board exists per board kind,
 * reached through boardOf().
 */
#include "SimBoard.h"

#include "BoardCommandTable.h"

#include <cstdlib>
#include <cstring>

namespace simboard {
namespace {

constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorIoPending = 997;

// Reads a decimal environment value in 0..64; unset, empty, with trailing characters or out of
// range, it gives the fallback. For example "3" gives 3, while "3x" and "65" give the fallback.
int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v)
        return fallback;
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    return (*end || n < 0 || n > 64) ? fallback : static_cast<int>(n);
}

} // namespace

SimBoard::SimBoard(int kind) : kind_(kind) { resetLocked(); }

// The caller holds the lock, as reset() does. An open failure is armed only when
// AXIORA_SIM_OPEN_FAIL reads exactly 1.
void SimBoard::resetLocked() {
    interfaces_ = envInt("AXIORA_SIM_BOARDS", 1);
    unreadable_ = 0;
    setError_ = 0;
    openError_ = envInt("AXIORA_SIM_OPEN_FAIL", 0) == 1 ? kErrorAccessDenied : 0;
    enumerations_ = opens_ = closes_ = 0;
    openedInterface_ = -1;
    for (auto& a : axes_)
        a = BoardAxis{};
    // The engine is rebuilt first because installListStarter() and the servo-off loop below act on
    // this new engine, and rebuilding it after them would discard both.
    engine_ = axiora::sim::MotionEngine(AX_SIM_BOARD_AXES, BoardEngineOptions());
    installListStarter();
    for (int i = 0; i < AX_SIM_BOARD_AXES; ++i)
        engine_.setServo(i, false); // a board starts with every servo off
    clock_ = axiora::sim::SimClock(axiora::sim::SimClock::Mode::Steady);
    servoCount_ = AX_SIM_BOARD_AXES;
    memory_.clear();
    std::memset(resources_, 0, sizeof resources_);
    failNext_ = 0;
    failOnCompletion_ = false;
    failOf_ = FailOf{};
    pendingMode_ = AX_SIM_PENDING_OFF;
    held_.clear();
    journalOn_ = false;
    journal_.clear();
    families_ = BoardFamilyState{};
}

// control() calls this before every request, so each request sees the engine as of the clock's
// current time.
void SimBoard::tick() {
    // Time that stands still needs no engine step.
    const double dt = clock_.take();
    if (dt > 0)
        engine_.advance(dt);
}

// Null outside 0..AX_SIM_BOARD_AXES-1; callers treat null as "skip the axis part".
BoardAxis* SimBoard::axisAt(int32_t axis) {
    return (axis >= 0 && axis < AX_SIM_BOARD_AXES) ? &axes_[axis] : nullptr;
}

// Builds the machine-I/O word from the engine's status, with ready only for a present axis without
// alarm. Forced bits come last: forceSet is ORed in, then forceClear removed, so a bit in both
// reads 0. For example, forceClear = kMioReady hides ready, and 0x202 then refuses servo on.
uint32_t SimBoard::mioLocked(int axis) const {
    if (!validAxis(axis))
        return 0;
    const axiora::sim::AxisStatus st = engine_.status(axis);
    uint32_t s = 0;
    if (st.present && !st.alarm)
        s |= kMioReady;
    if (st.alarm)
        s |= kMioAlarm;
    if (st.inPosition)
        s |= kMioInPosition;
    if (st.minusLimit)
        s |= kMioMinusLimit;
    if (st.plusLimit)
        s |= kMioPlusLimit;
    if (st.origin)
        s |= kMioOrigin;
    if (st.index)
        s |= kMioIndex;
    const BoardAxis& a = axes_[axis];
    return (s | a.forceSet) & ~a.forceClear;
}

// Returns 1 with *returned = outSize only when the request ran at once and succeeded; every other
// outcome returns 0 and leaves the reason in *error.
int SimBoard::control(const void* in, uint32_t inSize, void* out, uint32_t outSize, uint32_t* returned,
                      AxBoardOverlapped* overlapped, uint32_t* error) {
    std::unique_lock g(lock);
    tick();
    if (returned)
        *returned = 0;
    uint32_t fail = 0;
    bool failLater = false;
    // failNext_ wins over failOf_, and each is spent when used; failOf_ is spent only by a request
    // that matches it.
    if (failNext_) {
        fail = failNext_;
        failLater = failOnCompletion_;
        failNext_ = 0;
    } else if (failOf_.error && matchesFailOf(in, inSize)) {
        fail = failOf_.error;
        failOf_ = FailOf{};
    }
    if (fail && !failLater) {
        // Refused at once: journalled with its status, nothing executed.
        execute(in, inSize, out, outSize, fail);
        *error = fail;
        return 0;
    }
    // A failure deferred to completion forces the overlapped path even when pending mode is off.
    const bool pending = failLater || pendingMode_ != AX_SIM_PENDING_OFF;
    if (!pending) {
        const uint32_t st = execute(in, inSize, out, outSize, 0);
        if (st) {
            *error = st;
            return 0;
        }
        if (returned)
            *returned = outSize;
        return 1;
    }
    if (!overlapped) {
        *error = kErrorInvalidParameter;
        return 0;
    }
    // execute() later reads h.in and writes h.out, so the caller's buffers are used at release
    // time, not now.
    if (pendingMode_ == AX_SIM_PENDING_HOLD) {
        held_.push_back({in, inSize, out, outSize, overlapped, fail});
        *error = kErrorIoPending;
        return 0;
    }
    // The lock is dropped before the callback runs, so the callback runs without the board's lock
    // held; bytes reported are outSize on success and 0 on failure.
    const uint32_t st = execute(in, inSize, out, outSize, fail);
    g.unlock();
    overlapped->complete(overlapped, st, st ? 0 : outSize);
    *error = kErrorIoPending;
    return 0;
}

// A request that is null or shorter than one word fails with invalid parameter and is journalled
// with its sizes only.
uint32_t SimBoard::execute(const void* in, uint32_t inSize, void* out, uint32_t outSize, uint32_t failWith) {
    if (!in || inSize < 4) {
        if (journalOn_) {
            AxSimBoardRequest r{};
            r.inSize = inSize;
            r.outSize = outSize;
            r.status = kErrorInvalidParameter;
            r.time = clock_.now();
            journalAdd(r);
        }
        return kErrorInvalidParameter;
    }
    if (inSize != sizeof(AxBoardCommandPacket))
        return executeTyped(static_cast<const int32_t*>(in), inSize, out, outSize, failWith);

    // The journal-off path touches only the words the command carries.
    const auto* pk = static_cast<const AxBoardCommandPacket*>(in);
    if (IsListedWord(pk->code))
        return executeListed(pk, inSize, outSize, failWith);
    // An unknown code takes every word as a value, runs nothing and returns 0.
    const GenericShape* shape = findGeneric(pk->code);
    const int count = shape ? shape->count : AX_BOARD_PACKET_WORDS;
    int32_t v[AX_BOARD_PACKET_WORDS];
    int32_t* p[AX_BOARD_PACKET_WORDS];
    uint32_t pointerMask = 0;
    uint32_t status = 0;
    for (int i = 0; i < count; ++i) {
        // Shape letter 'v' marks a value word; any other letter marks a word holding an address,
        // and a null one fails the request before it runs.
        if (!shape || shape->words[i] == 'v') {
            v[i] = static_cast<int32_t>(pk->words[i]);
            p[i] = nullptr;
        } else {
            pointerMask |= 1u << i;
            v[i] = 0;
            p[i] = reinterpret_cast<int32_t*>(static_cast<intptr_t>(pk->words[i]));
            if (!p[i])
                status = kErrorInvalidParameter;
        }
    }
    if (!status)
        status = failWith ? failWith : (shape ? runGeneric(pk->code, v, p) : 0);
    if (journalOn_) {
        AxSimBoardRequest r{};
        r.code = pk->code;
        r.inSize = inSize;
        r.outSize = outSize;
        r.wordCount = count;
        r.pointerMask = pointerMask;
        for (int i = 0; i < count; ++i) {
            r.words[i] = pk->words[i];
            // Words marked 'b' are pointers whose targets are not copied into the journal.
            if (p[i] && shape->words[i] != 'b')
                r.pointee[i] = *p[i];
        }
        // Family data is recorded only for a request that succeeded with a known shape.
        if (!status && shape)
            r.dataCount = familyData(pk->code, v, p, r.data, AX_SIM_BOARD_MAX_DATA);
        r.status = status;
        r.time = clock_.now();
        journalAdd(r);
    }
    return status;
}

// The first word is the code and the rest are arguments, so wordCount is inSize / 4 - 1: 12 bytes
// give the code plus 2 words. The request and reply sizes must equal the shape's exactly and out
// must be non-null; the journal record is built either way and kept only when the journal is on.
uint32_t SimBoard::executeTyped(const int32_t* req, uint32_t inSize, void* out, uint32_t outSize,
                                uint32_t failWith) {
    AxSimBoardRequest r{};
    r.typed = 1;
    r.inSize = inSize;
    r.outSize = outSize;
    r.code = static_cast<uint32_t>(req[0]);
    r.wordCount = static_cast<int32_t>(inSize / 4) - 1;
    for (int i = 0; i < r.wordCount && i < AX_BOARD_PACKET_WORDS; ++i)
        r.words[i] = req[i + 1];
    const TypedShape* shape = findTyped(r.code);
    uint32_t status = 0;
    if (!shape) {
        status = kErrorInvalidFunction;
    } else if (shape->requestBytes != inSize || shape->replyBytes != outSize || !out) {
        status = kErrorInvalidParameter;
    } else if (failWith) {
        status = failWith;
    } else {
        int32_t reply[8] = {};
        // Arguments padded with zeros: a request may carry the code alone.
        int32_t args[8] = {};
        // At most 32 argument bytes are copied: inSize 12 copies 8 bytes and leaves args[2..7] at
        // 0.
        std::memcpy(args, req + 1, inSize - 4 < sizeof args ? inSize - 4 : sizeof args);
        status = runTyped(r.code, args, reply);
        // The handler's reply is zero-filled first, so reply words it leaves alone reach the
        // caller as 0.
        std::memcpy(out, reply, outSize);
        std::memcpy(r.reply, reply, outSize < sizeof reply ? outSize : sizeof reply);
    }
    r.status = status;
    r.time = clock_.now();
    if (journalOn_)
        journalAdd(r);
    return status;
}

uint32_t SimBoard::runGeneric(uint32_t code, const int32_t* v, int32_t** p) {
    BoardAxis* a = axisAt(v[0]);
    FamilyContext families{engine_, families_};
    switch (code) {
    case 0x100:
        std::memcpy(resources_, v, sizeof resources_);
        return 0;
    case 0x101:
        // The key puts v[0] in the high 32 bits and v[1] in the low ones: v[0] = 1, v[1] = 2 gives
        // 0x100000002. Reading a key never written gives 0.
        memory_[(uint64_t(uint32_t(v[0])) << 32) | uint32_t(v[1])] = uint32_t(v[2]);
        return 0;
    case 0x102: {
        auto it = memory_.find((uint64_t(uint32_t(v[0])) << 32) | uint32_t(v[1]));
        *p[2] = it == memory_.end() ? 0 : static_cast<int32_t>(it->second);
        return 0;
    }
    case 0x200:
        // Four communication-state slots per axis; an index outside 0..3 is ignored on write and
        // reads 0.
        if (a && v[1] >= 0 && v[1] < 4)
            a->commStates[v[1]] = v[2];
        return 0;
    case 0x201:
        *p[2] = (a && v[1] >= 0 && v[1] < 4) ? a->commStates[v[1]] : 0;
        return 0;
    // The servo, alarm-reset and simulation commands leave what became of
    // them as the axis's last error, 0 when the board took them.
    case 0x202:
        if (!a)
            return 0;
        // Only turning the servo on is checked, against the I/O word including forced bits;
        // turning it off is always passed to the engine.
        if (v[1] && !(mioLocked(v[0]) & kMioReady)) {
            engine_.setLastError(v[0], kBoardErrorNotReady);
            return 0;
        }
        ReportAxis(families, v[0], engine_.setServo(v[0], v[1] != 0));
        return 0;
    case 0x203:
        *p[1] = a && engine_.status(v[0]).servoOn ? 1 : 0;
        return 0;
    case 0x204:
        // The alarm is reset only when v[1] is nonzero; 0 leaves the alarm and the last error as
        // they are.
        if (a && v[1])
            ReportAxis(families, v[0], engine_.setAlarm(v[0], false));
        return 0;
    case 0x206:
        *p[1] = servoCount_;
        return 0;
    case 0x207:
        if (a) {
            a->simulMode = v[1];
            ReportAxis(families, v[0], axiora::sim::MotionError::None);
        }
        return 0;
    case 0x209:
        // Taken with status 0 and no effect.
        return 0;
    case 0xA06:
        *p[1] = static_cast<int32_t>(mioLocked(v[0]));
        return 0;
    case 0xA08:
        *p[1] = a ? engine_.lastError(v[0]) : 0;
        return 0;
    default:
        // Every other code goes to the family handlers.
        return runFamilies(code, v, p);
    }
}

uint32_t SimBoard::runTyped(uint32_t code, const int32_t* req, int32_t* reply) {
    BoardAxis* a = axisAt(req[0]);
    switch (code) {
    case 0x208:
        // Reads back the mode that 0x207 stored; an absent axis reads 0.
        reply[0] = a ? a->simulMode : 0;
        return 0;
    default:
        return runFamiliesTyped(code, req, reply);
    }
}

void SimBoard::reset() {
    std::lock_guard g(lock);
    resetLocked();
}

void SimBoard::setInterfaces(int count, uint32_t unreadable, uint32_t setError) {
    std::lock_guard g(lock);
    // A negative count becomes 0.
    interfaces_ = count < 0 ? 0 : count;
    unreadable_ = unreadable;
    setError_ = setError;
}

void SimBoard::setOpenError(uint32_t e) {
    std::lock_guard g(lock);
    openError_ = e;
}

// One-shot: onCompletion reports the failure through the overlapped completion rather than
// refusing at once.
void SimBoard::failNext(uint32_t e, bool onCompletion) {
    std::lock_guard g(lock);
    failNext_ = e;
    failOnCompletion_ = onCompletion;
}

// A request matches on its code and its first count words, clamped to 0..8; null words match
// zeros, and count 0 matches any request with that code.
void SimBoard::failNextOf(uint32_t code, const int64_t* words, int count, uint32_t e) {
    std::lock_guard g(lock);
    failOf_ = FailOf{};
    failOf_.code = code;
    failOf_.count = count < 0 ? 0 : (count > 8 ? 8 : count);
    for (int i = 0; i < failOf_.count; ++i)
        failOf_.words[i] = words ? words[i] : 0;
    failOf_.error = e;
}

bool SimBoard::matchesFailOf(const void* in, uint32_t inSize) const {
    if (!in || inSize < 4)
        return false;
    if (inSize == sizeof(AxBoardCommandPacket)) {
        const auto* pk = static_cast<const AxBoardCommandPacket*>(in);
        if (pk->code != failOf_.code)
            return false;
        for (int i = 0; i < failOf_.count && i < AX_BOARD_PACKET_WORDS; ++i)
            if (pk->words[i] != failOf_.words[i])
                return false;
        return true;
    }
    const auto* req = static_cast<const int32_t*>(in);
    if (static_cast<uint32_t>(req[0]) != failOf_.code)
        return false;
    // A typed request with fewer argument words than the pattern never matches.
    const int have = static_cast<int>(inSize / 4) - 1;
    for (int i = 0; i < failOf_.count; ++i)
        if (i >= have || req[i + 1] != failOf_.words[i])
            return false;
    return true;
}

void SimBoard::setPendingMode(int mode) {
    std::lock_guard g(lock);
    pendingMode_ = mode;
}

// Runs the held requests in arrival order under the lock, then completes them after releasing it;
// completions here report 0 bytes even on success. Returns how many were released.
int SimBoard::releasePending() {
    std::vector<std::pair<AxBoardOverlapped*, uint32_t>> done;
    {
        std::lock_guard g(lock);
        for (const Held& h : held_)
            done.emplace_back(h.overlapped, execute(h.in, h.inSize, h.out, h.outSize, h.status));
        held_.clear();
    }
    for (auto& [ov, st] : done)
        ov->complete(ov, st, 0);
    return static_cast<int>(done.size());
}

int SimBoard::heldRequests() {
    std::lock_guard g(lock);
    return static_cast<int>(held_.size());
}

void SimBoard::forceMioBits(int axis, uint32_t set, uint32_t clear) {
    std::lock_guard g(lock);
    // Replaces any earlier forced masks, so set = clear = 0 ends forcing; an absent axis is
    // ignored.
    if (BoardAxis* a = axisAt(axis)) {
        a->forceSet = set;
        a->forceClear = clear;
    }
}

uint32_t SimBoard::mioStatus(int axis) {
    std::lock_guard g(lock);
    return mioLocked(axis);
}

void SimBoard::setLastError(int axis, int32_t e) {
    std::lock_guard g(lock);
    engine_.setLastError(axis, e);
}

void SimBoard::reportNext(int axis, int32_t e) {
    std::lock_guard g(lock);
    // Stored only for a valid axis; other axes are ignored.
    if (validAxis(axis))
        families_.axis[axis].reportNext = e;
}

void SimBoard::setServoCount(int n) {
    std::lock_guard g(lock);
    // The count is clamped to 0..AX_SIM_BOARD_AXES and axes below it are marked present: n = 2
    // leaves axes 0 and 1 present and the rest absent.
    servoCount_ = n < 0 ? 0 : (n > AX_SIM_BOARD_AXES ? AX_SIM_BOARD_AXES : n);
    for (int i = 0; i < AX_SIM_BOARD_AXES; ++i)
        engine_.setPresent(i, i < servoCount_);
}

int SimBoard::servoOn(int axis) {
    std::lock_guard g(lock);
    return engine_.status(axis).servoOn ? 1 : 0;
}

void SimBoard::setAlarm(int axis, bool on) {
    std::lock_guard g(lock);
    engine_.setAlarm(axis, on);
    // Raising the alarm also turns the servo off; clearing it leaves the servo off.
    if (on)
        engine_.setServo(axis, false);
}

void SimBoard::setJournal(bool on) {
    std::lock_guard g(lock);
    journalOn_ = on;
}

int SimBoard::journalCount() {
    std::lock_guard g(lock);
    return static_cast<int>(journal_.size());
}

bool SimBoard::journalEntry(int index, AxSimBoardRequest* out) {
    std::lock_guard g(lock);
    if (!out || index < 0 || index >= static_cast<int>(journal_.size()))
        return false;
    *out = journal_[index];
    return true;
}

void SimBoard::journalClear() {
    std::lock_guard g(lock);
    journal_.clear();
}

void SimBoard::useVirtualClock(double step) {
    std::lock_guard g(lock);
    // The steady clock is replaced by a virtual one whose fixed step is step.
    clock_ = axiora::sim::SimClock(axiora::sim::SimClock::Mode::Virtual);
    clock_.setFixedStep(step);
}

void SimBoard::advance(double seconds) {
    std::lock_guard g(lock);
    if (clock_.mode() != axiora::sim::SimClock::Mode::Virtual)
        return;
    // Only the test's seconds, not a request's step.
    const double step = clock_.fixedStep();
    // The fixed step is zeroed so that take() yields only these seconds, then restored for later
    // requests.
    clock_.setFixedStep(0);
    clock_.advance(seconds);
    engine_.advance(clock_.take());
    clock_.setFixedStep(step);
}

double SimBoard::time() {
    std::lock_guard g(lock);
    return clock_.now();
}

namespace {
// One static board per board kind, indexed by kind in g_boards.
SimBoard g_rtex(AX_BOARD_KIND_RTEX);
SimBoard g_mlink3(AX_BOARD_KIND_MLINK3);
SimBoard* const g_boards[AX_BOARD_KINDS] = {&g_rtex, &g_mlink3};
} // namespace

// Null for a kind outside 0..AX_BOARD_KINDS-1.
SimBoard* boardOf(int kind) { return kind >= 0 && kind < AX_BOARD_KINDS ? g_boards[kind] : nullptr; }

} // namespace simboard
