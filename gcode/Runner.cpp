/*
 * Owns one program run and the host calls that steer it. The constructor registers the handlers,
 * sets the state, binds devices, loads configuration and may start the encoder link and the
 * executor thread. Host calls and executor passes exclude each other through the held_ flag
 * guarded by m_ and cv_. A waiting host call counts in hostWaiting_, and the executor will not
 * begin a pass while that count is nonzero. Run state, run command and flag bits share the atomic
 * status_ word, which is changed through compare-and-swap so that concurrent updates do not
 * overwrite each other.
 */
#include "Runner.h"

#include "AxioraHost.h"
#include "AxisMoves.h"
#include "Executor.h"
#include "Ini.h"
#include "RunConvert.h"
#include "RunErrors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kadrun {

Runner::Runner() : Runner(Options{}) {}

// encoder_ must exist before StartEncoderLinkIfSupported, which dereferences it. The executor
// starts last, so it never sees half-built state.
Runner::Runner(Options options) {
    // Load order: state, device binding, configuration, then the thread.
    RegisterFlowHandlers();
    RegisterModalHandlers();
    RegisterMotionHandlers();
    InitState();
    BindDevices(options);
    LoadConfig();
    encoder_ = std::make_unique<EncoderLink>(*this);
    StartEncoderLinkIfSupported();
    if (options.startThread)
        StartExecutor();
}

// The encoder thread and the executor are stopped before the file closes, so no pass can read from
// a closed descriptor.
Runner::~Runner() {
    encoder_->StopEncoderThread();
    StopExecutor();
    CloseProgramFile();
}

void Runner::InitState() {
    status_.store(0);
    lastError_.store(0);
    const std::string data = axhost::dataDir();
    // An empty data folder leaves the path empty, and LoadProgram then fails with kFileOpen.
    programFilePath_ = data.empty() ? std::string() : data + "/g_code.bin";
    sysConfigDir_ = SysConfigPath();
    tables_ = MachineTables{};
    spindleOverride_ = 1.0f;
    userToolOffset_ = 0.0f;
    blockSearchLine_ = 0;
}

void Runner::BindDevices(const Options& options) {
    if (options.testDeviceFile)
        binding_.BindFileForTest(options.testPlatform, options.testDeviceFile);
    else if (options.bindDevices)
        binding_.BindDeviceLibraries();
}

void Runner::LoadConfig() { kadrun::LoadSystemConfig(*this); }

// The encoder link runs only where Sys_AbsEnc.ini asks for it.
void Runner::StartEncoderLinkIfSupported() {
    // A missing Sys_AbsEnc.ini, or one whose setting reads 0, leaves the encoder link off.
    const std::string path = encoder_->AbsEncFilePath();
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return;
    if (IniFile(path.c_str()).ReadInt("ORIGIN", "ABS_ENC_SUPPORT", 1, 10) == 0)
        return;
    encoder_->ResetEncoderLink();
    encoder_->LoadOrigins();
    encoder_->StartEncoderThread();
}

// --- Status word ---

template <typename F>
void Runner::UpdateStatus(F change) {
    // compare_exchange_weak reloads w on failure, so change is applied again to the fresh word and
    // bits set meanwhile by other threads are kept.
    uint32_t w = status_.load(std::memory_order_relaxed);
    while (!status_.compare_exchange_weak(w, change(w), std::memory_order_acq_rel))
        ;
}

void Runner::SetRunState(uint32_t state) {
    UpdateStatus([&](uint32_t w) { return (w & ~status::kRunStateMask) | (state & status::kRunStateMask); });
}

void Runner::SetRunCommand(uint32_t command) {
    UpdateStatus([&](uint32_t w) {
        return (w & ~status::kRunCommandMask) | ((command << status::kRunCommandShift) & status::kRunCommandMask);
    });
}

void Runner::SetStatusBits(uint32_t bits, bool on) {
    if (on)
        status_.fetch_or(bits, std::memory_order_acq_rel);
    else
        status_.fetch_and(~bits, std::memory_order_acq_rel);
}

// The error is stored before the state changes. Any code, 0 included, turns Running into Halted,
// while every other state is left as it is.
void Runner::SetRunError(int code) {
    lastError_.store(code, std::memory_order_release);
    UpdateStatus([](uint32_t w) {
        return (w & status::kRunStateMask) == kRunning ? (w & ~status::kRunStateMask) | kHalted : w;
    });
}

// --- Run control ---

void Runner::CloseProgramFile() {
    // The reader is detached first so that it stops using the descriptor before the descriptor
    // closes.
    code_.Detach();
    if (programFd_ >= 0)
        ::close(programFd_);
    programFd_ = -1;
}

// The reader attaches to programFd_, so that descriptor must already hold the open file, as
// LoadProgram makes sure.
void Runner::SetProgram(const ProgramHeader& header, ProgramTables&& tables) {
    header_ = header;
    program_ = std::move(tables);
    code_.Attach(programFd_, header.CodeSize);
}

bool Runner::LoadProgram(int startLine) {
    CloseProgramFile();
    // Non-blocking open, so a FIFO planted at the path cannot hang the host;
    // only a regular file is a program.
    int fd = programFilePath_.empty()
                 ? -1
                 : ::open(programFilePath_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        SetRunError(err::kFileOpen);
        return false;
    }
    ::fcntl(fd, F_SETFL, 0);
    programFd_ = fd;
    LoadConfig();
    if (!device_.IsPlatformBound()) {
        SetRunError(err::kPlatformNotBound);
        return false;
    }
    SetRunCommand(kCmdRun);
    SetStatusBits(status::kResumed | status::kEndedByM30, false);
    ResetPlanner(*this);
    // LoadProgramFile raises its own error; only the file needs closing here.
    if (!LoadProgramFile(*this)) {
        CloseProgramFile();
        return false;
    }
    for (int i = 0; i < kGlobalFloats; ++i)
        globalFloat_[i] = 0.0f;
    for (int i = 0; i < kGlobalInts; ++i)
        globalInt_[i] = 0;
    currentContext_ = nullptr;
    mainTask_ = nullptr;
    RemoveAllContexts();
    // Each active task gets a root context. mainTask_ ends up as the last active task in table
    // order, and stays null when no task is active.
    for (size_t i = 0; i < program_.Tasks.size(); ++i) {
        const ProgramEntry& e = program_.Tasks[i];
        if (!e.Active())
            continue;
        ExecContext* c = CreateContext(nullptr, static_cast<int>(i));
        c->ProgramNumber = static_cast<uint16_t>(e.Number());
        c->ProgramKind = 0;
        c->Set(ctxflag::kRepeat, e.Repeat());
        c->CodeBase = e.Start;
        c->CodeEnd = e.End;
        mainTask_ = c;
    }
    // Syncing the commanded position to the device position makes the first move start from where
    // each axis stands.
    for (int a = 0; a < kSettingsAxes; ++a) {
        for (int which = 0; which < 3; ++which)
            device_.SetSpeedRatio(a, which, 100.0f);
        SetCommandedPosition(a, device_.DevicePosition(a, 0));
        device_.ApplyPciRunOptions(a, 1);
    }
    device_.LoadOutputImage();
    // The run's first moves send their settings in full.
    device_.ForgetSentState();
    blockSearchLine_ = startLine;
    // Running is set only after all setup, and the executor waits for Running, so no pass sees a
    // half-loaded run.
    SetRunState(kRunning);
    return true;
}

// A run that is not Running ends at once; a Running run only gets the stop command here.
void Runner::StopRun() {
    SetRunCommand(kCmdStop);
    if (RunState() != kRunning)
        EndRun();
}

void Runner::EndRun() {
    device_.ForgetSentState();
    // Every device axis, also those a program mapped beyond axis 7.
    for (int a = 0; a < device_.GetAxisCount(); ++a)
        device_.StopAxis(a);
    SetRunState(kIdle);
    userToolOffset_ = 0.0f;
    blockSearchLine_ = 0;
    currentContext_ = nullptr;
    mainTask_ = nullptr;
    RemoveAllContexts();
    // The tables are cleared along with the contexts, so no entry from this run reaches the next
    // one.
    program_ = ProgramTables{};
    CloseProgramFile();
}

void Runner::SingleBlock() {
    if (RunState() == kIdle)
        LoadProgram(0);
    SetStatusBits(status::kStepComplete | status::kStepBlockDone, false);
    SetRunState(kRunning);
    SetRunCommand(kCmdSingle);
}

void Runner::PauseRun() { SetRunCommand(kCmdPause); }


// --- Lock ---

void Runner::lock() {
    // While hostWaiting_ is nonzero the executor will not start a pass, so a host call gets in
    // between passes.
    std::unique_lock g(m_);
    ++hostWaiting_;
    cv_.wait(g, [&] { return !held_; });
    --hostWaiting_;
    held_ = true;
}

void Runner::unlock() {
    {
        std::lock_guard g(m_);
        held_ = false;
    }
    // notify_all wakes both the executor and any other host call waiting for the lock.
    cv_.notify_all();
}

// --- Executor thread ---

void Runner::StartExecutor() {
    if (thread_.joinable())
        return;
    {
        std::lock_guard g(m_);
        stop_ = false;
    }
    // threadAlive_ is set before the thread exists and cleared only when ExecutorLoop leaves.
    threadAlive_.store(true);
    thread_ = std::thread([this] { ExecutorLoop(); });
}

void Runner::StopExecutor() {
    if (!thread_.joinable())
        return;
    {
        std::lock_guard g(m_);
        // stop_ is set under m_, so the executor's wait predicate cannot miss it.
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void Runner::ExecutorLoop() {
    std::unique_lock g(m_);
    for (;;) {
        // Sleeps while nothing runs; a run command or a released host call wakes it.
        cv_.wait(g, [&] { return stop_ || (RunState() == kRunning && !held_ && hostWaiting_ == 0); });
        if (stop_)
            break;
        // The pass holds held_ without holding m_, so host calls can still register as waiting
        // during a pass.
        held_ = true;
        g.unlock();
        try {
            ExecutorPass();
        } catch (...) {
            // Out of memory inside a pass: hold the run where it stands.
            axHostDebugOutput("\n Runner: executor pass failed, run halted");
            HaltRun();
        }
        g.lock();
        held_ = false;
        // Waiting host calls are woken only when there are any; otherwise the loop goes back to
        // its own wait.
        if (hostWaiting_ > 0)
            cv_.notify_all();
    }
    threadAlive_.store(false);
}

// --- Host surface ---

int Runner::SetRunFilePath(const char* path) {
    if (!path)
        return 0;
    const size_t n = ::strnlen(path, kMaxPathBytes);
    // A path of kMaxPathBytes or more is refused with 0, and the old path stays.
    if (n >= kMaxPathBytes)
        return 0;
    std::lock_guard g(*this);
    programFilePath_.assign(path, n);
    return 1;
}

char* Runner::GetRunFilePath(char* buffer) {
    if (!buffer)
        return nullptr;
    std::lock_guard g(*this);
    // size() + 1 copies the terminating NUL as well.
    std::memcpy(buffer, programFilePath_.c_str(), programFilePath_.size() + 1);
    return buffer;
}

int Runner::SetRunOpts(RunOptions options) {
    std::lock_guard g(*this);
    runOptions_ = options;
    return 1;
}

int Runner::GetRunOpts(RunOptions* options) {
    if (!options)
        return 0;
    std::lock_guard g(*this);
    *options = runOptions_;
    return 1;
}

// Command 1 loads from startLine when Idle or resumes when Halted, 2 pauses, 0 stops and 3 steps
// one block. Other values do nothing, and every command returns 1.
int Runner::SetRunSts(int command, int startLine) {
    std::lock_guard g(*this);
    switch (command) {
    case 1:
        SetRunError(0);
        if (RunState() == kIdle)
            LoadProgram(startLine);
        else if (RunState() == kHalted)
            ResumeRun();
        break;
    case 2:
        PauseRun();
        break;
    case 0:
        StopRun();
        break;
    case 3:
        SetRunError(0);
        SingleBlock();
        break;
    default:
        break;
    }
    return 1;
}

// Reads the atomic status word without taking the host lock.
int Runner::GetRunSts() { return static_cast<int>(RunState()); }

int Runner::GetRunStsEx(RunStatusEx* status) {
    std::lock_guard g(*this);
    int mainLine = 0, number = 0, kind = 0, line = 0;
    const int state = GetRunPosition(&mainLine, &number, &kind, &line);
    if (status) {
        RunStatusEx s{};
        s.ProgramNumber = static_cast<uint16_t>(number);
        s.ProgramKind = static_cast<uint16_t>(kind);
        s.LastError = GetRunError();
        // While the device list is active, both line fields carry the device's list item id in
        // place of the context lines.
        if (device_.IsPciListActive()) {
            s.MainLine = s.Line = device_.GetListItemId(1);
        } else {
            s.MainLine = mainLine;
            s.Line = line;
        }
        std::memcpy(status, &s, sizeof s);
    }
    return state;
}

double Runner::GetRunProgress() { return 1.0; }

int Runner::SetOrigin(int axisMask) { return encoder_->RequestOriginCapture(static_cast<uint32_t>(axisMask)); }

double Runner::GetPosition(int axis, int source, int coordinate) {
    std::lock_guard g(*this);
    // Only the low 16 bits of each argument pass on; an axis of 0x10002 becomes axis 2.
    return GetAxisPosition(currentContext_, axis & 0xFFFF, source & 0xFFFF, coordinate & 0xFFFF);
}

double Runner::GetAxisPosition(ExecContext* c, int axis, int source, int flag) {
    return kadrun::GetAxisPosition(*this, c, axis, source, flag);
}

void Runner::SetFeedRate(double percent) {
    std::lock_guard g(*this);
    // A percentage becomes a fraction, so 150 is stored as 1.5f; ToFloat clamps values outside the
    // float range.
    tables_.FeedOverride = ToFloat(percent / 100.0);
}

double Runner::GetFeedRate() {
    std::lock_guard g(*this);
    return static_cast<double>(tables_.FeedOverride) * 100.0;
}

void Runner::SetSpindRate(double percent) {
    std::lock_guard g(*this);
    spindleOverride_ = ToFloat(percent / 100.0);
}

double Runner::GetSpindRate() {
    std::lock_guard g(*this);
    return static_cast<double>(spindleOverride_) * 100.0;
}

int Runner::EnableSpindle(int on) {
    std::lock_guard g(*this);
    // SpindleOn / SpindleOff: digital output 6; the serial link stays untouched.
    device_.SetDigitalOutput(6, on ? 1 : 0);
    return 1;
}

double Runner::GetSpinSpeed() {
    std::lock_guard g(*this);
    return device_.GetSpinSpeed();
}

double Runner::GetFeedSpeed() {
    std::lock_guard g(*this);
    // Gives 0 while Idle or when no context is current.
    return RunState() != kIdle && currentContext_ ? currentContext_->F : 0.0;
}

void Runner::SetUserToolOfs(double offset) {
    std::lock_guard g(*this);
    userToolOffset_ = ToFloat(offset);
}

double Runner::GetUserToolOfs() {
    std::lock_guard g(*this);
    return static_cast<double>(userToolOffset_);
}

int Runner::SetEnableM01(int flag) {
    SetStatusBits(status::kM01Enable, flag & 1);
    // Returns 32 when the low bit of flag is set and 0 otherwise; flag 3, for example, gives 32.
    return (flag & 1) << 5;
}

int Runner::GetEnableM01() { return HasStatusBits(status::kM01Enable) ? 1 : 0; }

int Runner::SetEnableM30(int flag) {
    SetStatusBits(status::kM30Enable, flag & 1);
    // Returns 64 when the low bit is set and 0 otherwise.
    return (flag & 1) << 6;
}

int Runner::GetEnableM30() { return HasStatusBits(status::kM30Enable) ? 1 : 0; }

int Runner::IsExitByM30() {
    const uint32_t w = StatusWord();
    // 1 only when the run ended through M30 and the state is back at Idle.
    return (w & status::kEndedByM30) && (w & status::kRunStateMask) == kIdle ? 1 : 0;
}

int Runner::GetVar_i(int number) {
    std::lock_guard g(*this);
    return GetVarInt(*this, number & 0xFFFF);
}

double Runner::GetVar_f(int number) {
    std::lock_guard g(*this);
    return GetVarReal(*this, number & 0xFFFF);
}

int Runner::SetVar_i(int number, int value) {
    std::lock_guard g(*this);
    // The int's bits pass unchanged with isFloat false; SetVar_f passes the float's bits with
    // isFloat true.
    SetVar(*this, number & 0xFFFF, static_cast<uint32_t>(value), false);
    return 0;
}

int Runner::SetVar_f(int number, float value) {
    std::lock_guard g(*this);
    SetVar(*this, number & 0xFFFF, FloatToBits(value), true);
    return 0;
}

int Runner::SetLastError_(int code) {
    // Goes through SetRunError, so setting any code while Running also halts the run.
    SetRunError(code);
    return 0;
}

int Runner::GetLastError() { return GetRunError(); }

char* Runner::ErrCodeToStr(int code, char* buffer, int size) { return RunErrorText(code, buffer, size); }

} // namespace kadrun
