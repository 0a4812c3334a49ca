#pragma once
// The runner: every piece of process-wide state lives in one Runner, which
// the library's load creates and its unload destroys. Tests make their own,
// with or without the executor thread.
//
// Locking: the run status word is atomic and changed only by
// read-modify-write, so state reads take no lock. One runner lock is held by
// each executor pass and by every host call that touches contexts,
// variables, tables or the device; a host call that waits for it is served
// before the executor's next pass.
#include "DeviceBinding.h"
#include "DeviceLayer.h"
#include "EncoderLink.h"
#include "ExecContext.h"
#include "Planner.h"
#include "ProgramFile.h"
#include "Variables.h"
#include "KadrunTypes.h"
#include "SysConfig.h"

#include <atomic>
#include <list>
#include <memory>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace kadrun {

// Longest program path taken, terminator included (the host's buffer for
// GetRunFilePath must hold this many bytes).
constexpr size_t kMaxPathBytes = 4096;

class Runner {
public:
    struct Options {
        bool startThread = true;
        // Tests: bind this file as the library of testPlatform instead of
        // binding the three libraries by name (none when null and !bindDevices).
        bool bindDevices = true;
        const char* testDeviceFile = nullptr;
        int testPlatform = 2;
    };

    Runner();
    explicit Runner(Options options);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // --- Host surface: one member per export, same stem and meaning. ---
    int SetRunFilePath(const char* path);
    char* GetRunFilePath(char* buffer);
    int SetRunOpts(RunOptions options);
    int GetRunOpts(RunOptions* options);
    int SetRunSts(int command, int startLine);
    int GetRunSts();
    int GetRunStsEx(RunStatusEx* status);
    double GetRunProgress();
    int SetOrigin(int axisMask);
    double GetPosition(int axis, int source, int coordinate);
    void SetFeedRate(double percent);
    double GetFeedRate();
    void SetSpindRate(double percent);
    double GetSpindRate();
    int EnableSpindle(int on);
    double GetSpinSpeed();
    double GetFeedSpeed();
    void SetUserToolOfs(double offset);
    double GetUserToolOfs();
    int SetEnableM01(int flag);
    int GetEnableM01();
    int SetEnableM30(int flag);
    int GetEnableM30();
    int IsExitByM30();
    int GetVar_i(int number);
    double GetVar_f(int number);
    int SetVar_i(int number, int value);
    int SetVar_f(int number, float value);
    int SetLastError_(int code);
    int GetLastError();
    char* ErrCodeToStr(int code, char* buffer, int size);

    // --- Run status word. ---
    uint32_t StatusWord() const { return status_.load(std::memory_order_acquire); }
    uint32_t RunState() const { return StatusWord() & status::kRunStateMask; }
    uint32_t RunCommand() const {
        return (StatusWord() & status::kRunCommandMask) >> status::kRunCommandShift;
    }
    void SetRunState(uint32_t state);
    void SetRunCommand(uint32_t command);
    void SetStatusBits(uint32_t bits, bool on);
    bool HasStatusBits(uint32_t bits) const { return (StatusWord() & bits) == bits; }

    // --- Errors. ---
    // Stores the code; a running program halts (code 0 included). Stops no axes.
    void SetRunError(int code);
    int GetRunError() const { return lastError_.load(std::memory_order_acquire); }

    // --- Run control; the caller holds the runner lock. ---
    bool LoadProgram(int startLine);
    void StopRun();
    void EndRun();
    void SingleBlock();
    void PauseRun();
    void HaltRun();
    void ResumeRun();
    void ExecutorPass();

    // --- The runner lock (host side). ---
    void lock();
    void unlock();

    // --- Executor thread. ---
    void StartExecutor();
    void StopExecutor();
    bool ExecutorAlive() const { return threadAlive_.load(); }
    uint64_t PassCount() const { return passes_.load(std::memory_order_acquire); }

    // Program file (open while a program is loaded), -1 when none.
    int ProgramFd() const { return programFd_; }
    int BlockSearchLine() const { return blockSearchLine_; }
    void SetBlockSearchLine(int line) { blockSearchLine_ = line; }

    // Devices and tables (under the runner lock once the thread runs).
    DeviceBinding& Binding() { return binding_; }
    DeviceLayer& Device() { return device_; }
    EncoderLink& Encoder() { return *encoder_; }
    MachineTables& Tables() { return tables_; }
    PlannerRecord& Planner() { return planner_; }
    // The loaded program: header, tables and the code reader.
    const ProgramHeader& Header() const { return header_; }
    const ProgramTables& Program() const { return program_; }
    CodeReader& Code() { return code_; }
    void SetProgram(const ProgramHeader& header, ProgramTables&& tables);

    // Contexts, in creation order.
    ExecContext* CreateContext(ExecContext* caller, int taskIndex);
    void RemoveContext(ExecContext* c);
    void RemoveAllContexts();
    const std::list<std::unique_ptr<ExecContext>>& Contexts() const { return contexts_; }
    ExecContext* MainTaskContext() const { return mainTask_; }
    int GetRunPosition(int* mainLine, int* number, int* kind, int* line);
    void EndBlockSearch();

    // The context whose turn it is (none while idle).
    ExecContext* CurrentContext() const { return currentContext_; }
    void SetCurrentContext(ExecContext* c) { currentContext_ = c; }
    float GlobalFloat(int i) const { return i >= 0 && i < kGlobalFloats ? globalFloat_[i] : 0.0f; }
    int32_t GlobalInt(int i) const { return i >= 0 && i < kGlobalInts ? globalInt_[i] : 0; }
    void SetGlobalFloat(int i, float v) {
        if (i >= 0 && i < kGlobalFloats)
            globalFloat_[i] = v;
    }
    void SetGlobalInt(int i, int32_t v) {
        if (i >= 0 && i < kGlobalInts)
            globalInt_[i] = v;
    }
    // Program-axis position (command or feedback), in program coordinates or not.
    double GetAxisPosition(ExecContext* c, int axis, int source, int flag);
    float UserToolOffsetValue() const { return userToolOffset_; }

    // "<data folder>/SysConfig", fixed when the runner is made.
    const std::string& SysConfigDir() const { return sysConfigDir_; }
    float CommandedPosition(int axis) const {
        return axis >= 0 && axis < kCommandedAxes ? commandedPosition_[axis] : 0.0f;
    }
    void SetCommandedPosition(int axis, double value) {
        if (axis >= 0 && axis < kCommandedAxes)
            commandedPosition_[axis] = static_cast<float>(value);
    }
    const std::string& ProgramFilePath() const { return programFilePath_; }

private:
    void InitState();
    void BindDevices(const Options& options);
    void LoadConfig();
    void StartEncoderLinkIfSupported();
    void CloseProgramFile();
    void ExecutorLoop();
    template <typename F>
    void UpdateStatus(F change);

    std::atomic<uint32_t> status_{0};
    std::atomic<int> lastError_{0};

    // Under the runner lock.
    std::string programFilePath_;
    std::string sysConfigDir_;
    RunOptions runOptions_{};
    float spindleOverride_ = 1.0f;
    float userToolOffset_ = 0.0f;
    int programFd_ = -1;
    int blockSearchLine_ = 0;
    DeviceBinding binding_;
    DeviceLayer device_{*this};
    std::unique_ptr<EncoderLink> encoder_;
    MachineTables tables_;
    PlannerRecord planner_;
    float commandedPosition_[kCommandedAxes] = {};
    ProgramHeader header_;
    ProgramTables program_;
    CodeReader code_;
    ExecContext* currentContext_ = nullptr;
    ExecContext* mainTask_ = nullptr;
    std::list<std::unique_ptr<ExecContext>> contexts_;
    float globalFloat_[kGlobalFloats] = {};
    int32_t globalInt_[kGlobalInts] = {};

    // The lock and the executor's wake-up.
    std::mutex m_;
    std::condition_variable cv_;
    bool held_ = false;
    int hostWaiting_ = 0;
    bool stop_ = false;
    std::thread thread_;
    std::atomic<bool> threadAlive_{false};
    std::atomic<uint64_t> passes_{0};
};

} // namespace kadrun
