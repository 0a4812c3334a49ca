/*
 * Runs the programs of a run one block at a time. ExecutorPass walks every context, polls a
 * waiting one and otherwise calls StepContext, which reads a block header and feeds each word to
 * DecodeWord. G, M and T words go to DispatchCode, which applies the single-block gate and then a
 * registered handler or, for M and T codes without one, a user program call. Handlers steer the
 * word loop by the offset they return, and steer the program counter through kHoldPc,
 * kContinueBlock and the per-context block stack. Contexts are created for tasks and calls, and
 * removed once they set kEnded.
 */
#include "Executor.h"

#include "AxisMoves.h"
#include "ExecContext.h"
#include "ProgramFile.h"
#include "RunErrors.h"
#include "Runner.h"
#include "Variables.h"

#include <array>

namespace kadrun {
namespace {

// Cap on a context's block stack; PushBlock drops the oldest record once it is reached.
constexpr size_t kMaxBlockRecords = 65536;

// Handler table indexed by code: G n at n, M n at 1000 + n. T codes (2000 and up) fall outside it,
// so HandlerFor gives null for them and registrations for them are ignored.
std::array<Handler, 2000>& handlers() {
    static std::array<Handler, 2000> table{};
    return table;
}

void clearWaiting(Runner&, ExecContext& c) { c.WaitState &= ~kWaitingBit; }
// Active wait poller. The default only clears the waiting bit, so a wait with no poller of its own
// ends on the next pass.
WaitPoller g_poller = clearWaiting;

// G0 to G3 and G110 count as a single-block step: they pass the gate and then mark the block done.
bool isCountedG(uint16_t c) { return c <= 3 || c == 110; }

} // namespace

void RegisterHandler(uint16_t code, Handler handler) {
    if (code < handlers().size())
        handlers()[code] = handler;
}

Handler HandlerFor(uint16_t code) { return code < handlers().size() ? handlers()[code] : nullptr; }

// Passing null restores the default poller rather than storing a null to call.
void SetWaitPoller(WaitPoller poller) { g_poller = poller ? poller : clearWaiting; }
void PollWait(Runner& r, ExecContext& c) { g_poller(r, c); }

// --- Block stack ---

BlockRecord* PushBlock(Runner& r, ExecContext& c, bool continuation, uint16_t id, uint32_t nextTarget,
                       uint32_t endTarget) {
    BlockRecord rec;
    rec.Word = id | (continuation ? 1u << 16 : 0);
    rec.NextTarget = nextTarget;
    // A continuation (Elif) shares the end target of the record it follows. With an empty stack it
    // raises -1130 and is still pushed, with end target 0.
    if (continuation) {
        if (BlockRecord* top = TopBlock(c))
            rec.EndTarget = top->EndTarget;
        else
            r.SetRunError(-1130);
    } else {
        rec.EndTarget = endTarget;
    }
    // A runaway program (a Goto out of an If in an endless loop) must not grow memory.
    if (c.BlockStack.size() >= kMaxBlockRecords)
        c.BlockStack.erase(c.BlockStack.begin());
    c.BlockStack.push_back(rec);
    return &c.BlockStack.back();
}

BlockRecord* TopBlock(ExecContext& c) { return c.BlockStack.empty() ? nullptr : &c.BlockStack.back(); }

void PopBlock(ExecContext& c) {
    if (!c.BlockStack.empty())
        c.BlockStack.pop_back();
}

// Removes every record with this id wherever it sits, so Endif drops the If and all its Elif
// continuations in one call.
void PopBlocksById(ExecContext& c, uint16_t id) {
    std::erase_if(c.BlockStack, [&](const BlockRecord& b) { return b.Id() == id; });
}

void ClearBlocks(ExecContext& c) { c.BlockStack.clear(); }

// --- Words and dispatch ---

uint32_t DecodeWord(Runner& r, ExecContext& c, uint16_t tag, uint32_t operand, uint32_t offset, uint32_t blockEnd,
                    bool* handled) {
    CodeWord w;
    w.Tag = tag;
    w.Operand = operand;
    if (handled)
        *handled = true;
    // Returns the offset where the word loop goes on: the handler's result for G, M and T,
    // otherwise the offset already behind this word. M and T are shifted into the code space; e.g.
    // M98 becomes 1098 and T5 becomes 2005.
    switch (w.Letter()) {
    case 'G':
        c.CurrentCode = w.Code();
        return DispatchCode(r, c, offset, blockEnd);
    case 'M':
        c.CurrentCode = static_cast<uint16_t>(w.Code() + 1000);
        return DispatchCode(r, c, offset, blockEnd);
    case 'T':
        c.CurrentCode = static_cast<uint16_t>(w.Code() + 2000);
        return DispatchCode(r, c, offset, blockEnd);
    case 'F':
        c.F = WordValueReal(r, w);
        return offset;
    case 'E':
        c.E = WordValueReal(r, w);
        return offset;
    case 'D':
        c.D = WordValueReal(r, w);
        return offset;
    case 'S':
        c.S = WordValueInt(r, w);
        // S also goes straight to the device as the spindle speed.
        r.Device().SetSpinSpeed(c.S);
        return offset;
    // Other letters are reported through *handled; the word is skipped.
    default:
        if (handled)
            *handled = false;
        return offset;
    }
}

namespace {
// The single-block gate: true when the block must wait for the next step.
bool gateHolds(Runner& r, ExecContext& c, bool countsAlways) {
    // Outside single-block mode nothing holds.
    if (r.RunCommand() != kCmdSingle)
        return false;
    // A step was already taken in this block: report it complete and keep Pc where it is, so the
    // block runs from its start when the next step is given.
    if (r.HasStatusBits(status::kStepBlockDone)) {
        r.SetStatusBits(status::kStepComplete, true);
        r.SetStatusBits(status::kStepBlockDone, false);
        c.Set(ctxflag::kHoldPc, true);
        return true;
    }
    // The first counted code arms the gate; G4 passes false and so only stops on an earlier step.
    if (countsAlways)
        r.SetStatusBits(status::kStepBlockDone, true);
    return false;
}
} // namespace

uint32_t CallUserProgram(Runner& r, ExecContext& c, int kind, int number, uint32_t offset, uint32_t blockEnd);

uint32_t DispatchCode(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    const uint16_t code = c.CurrentCode;
    if (code < 1000) {
        // G codes from 120 up are ignored together with the rest of their block.
        if (code >= 120)
            return blockEnd;
        if (isCountedG(code)) {
            if (gateHolds(r, c, true))
                return blockEnd;
        } else if (code == 4) {
            if (gateHolds(r, c, false))
                return blockEnd;
        }
        Handler h = HandlerFor(code);
        // A code without a handler ends the block.
        const uint32_t next = h ? h(r, c, offset, blockEnd) : blockEnd;
        // Marking the block done after the handler makes the next counted code in single-block
        // mode hold.
        if (isCountedG(code))
            r.SetStatusBits(status::kStepBlockDone, true);
        return next;
    }
    if (code < 2000) {
        // M1, M2 and M512 are gated like counted G codes.
        const int n = code - 1000;
        if (n == 1 || n == 2 || n == 512)
            if (gateHolds(r, c, true))
                return blockEnd;
        if (Handler h = HandlerFor(code))
            return h(r, c, offset, blockEnd);
        // An M code without a handler runs the user M-code program of that number, if one exists.
        return CallUserProgram(r, c, 3, n, offset, blockEnd);
    }
    // Every T code runs the user T-code program of its number.
    return CallUserProgram(r, c, 4, code - 2000, offset, blockEnd);
}

int StepContext(Runner& r, ExecContext& c) {
    // Pc is relative to CodeBase; at or past CodeEnd nothing runs and no error is reported.
    if (c.Pc >= c.CodeEnd)
        return 0;
    const uint32_t start = c.Pc;
    c.Set(ctxflag::kHoldPc, false);
    uint32_t offset = c.CodeBase + c.Pc;
    uint32_t header = 0;
    uint32_t blockEnd = 0;
    // After a user M or T program returns, the caller resumes mid-block: Pc points behind the
    // calling word, and the header and end saved below are used instead of reading a header.
    if (c.Has(ctxflag::kContinueBlock)) {
        header = c.SavedBlockHeader;
        blockEnd = c.CodeBase + c.SavedBlockEnd;
    } else {
        offset = ReadBlockHeader(r, offset, &header);
        blockEnd = offset + BlockLength(header);
    }
    // Block search skips task blocks until one whose line is at or beyond the search line. That
    // block does not run in this call, and since Pc is not advanced it runs on the next pass.
    if (r.BlockSearchLine() > 0 && c.ProgramKind == 0 &&
        BlockLine(header) >= static_cast<uint32_t>(r.BlockSearchLine())) {
        r.EndBlockSearch();
        return 0;
    }
    c.Set(ctxflag::kContinueBlock, false);
    c.CurrentLine = BlockLine(header);
    // Only error -1020 stops the word loop early; with other errors the remaining words still run
    // and the error is returned afterwards.
    while (offset + 4 <= blockEnd && r.GetRunError() != -1020) {
        CodeWord w;
        const uint32_t next = ReadWord(r, offset, &w);
        offset = DecodeWord(r, c, w.Tag, w.Operand, next, blockEnd);
    }
    if (const int e = r.GetRunError())
        return e;
    // Unless a handler jumped or held, Pc moves on to the next block.
    if (!c.Has(ctxflag::kHoldPc)) {
        c.Pc = blockEnd - c.CodeBase;
    } else if (c.Has(ctxflag::kContinueBlock)) {
        c.SavedBlockHeader = header;
        c.SavedBlockEnd = blockEnd - c.CodeBase;
    }
    // kForNext survives only a block whose last code was Next (1505), so the For block reached by
    // that jump sees it once.
    if (c.CurrentCode != 1505)
        c.Set(ctxflag::kForNext, false);
    // A waiting block restarts from its start after a halt, because ResumeRun copies ResumePc back
    // into Pc.
    c.ResumePc = c.Waiting() ? start : c.Pc;
    return 0;
}

// --- Run control on the runner ---

ExecContext* Runner::CreateContext(ExecContext* caller, int taskIndex) {
    // Contexts are held by unique pointers, so the returned address stays valid until the context
    // is removed.
    contexts_.push_back(std::make_unique<ExecContext>());
    ExecContext& c = *contexts_.back();
    c.Caller = caller;
    // A call inherits the caller's F, S and modal record and sits one level deeper; E, D and the
    // remaining fields keep their defaults.
    if (caller) {
        c.F = caller->F;
        c.S = caller->S;
        c.Modal = caller->Modal;
        c.CallDepth = caller->CallDepth + 1;
        return &c;
    }
    c.F = c.E = c.D = 100.0;
    c.S = 1000;
    c.ContextFlags |= 2u << 9;
    c.Modal.RapidSpeed = c.Modal.RapidAccel = c.Modal.RapidDecel = 100.0f;
    c.Modal.VectorSpeed = c.Modal.AxisSpeedSet = 5.0f;
    c.Modal.VectorAccel = c.Modal.VectorDecel = c.Modal.AxisAccelSet = c.Modal.AxisDecelSet = 100.0f;
    // Each program axis maps to a physical axis from the task's row and takes that axis's speed,
    // acceleration and deceleration.
    for (int i = 0; i < kProgramAxes; ++i) {
        // A task entry beyond the map's 50 rows gets the map of a missing section.
        const int16_t phys = taskIndex >= 0 && taskIndex < kTasks ? tables_.TaskAxisMap[taskIndex][i]
                                                                  : static_cast<int16_t>(i);
        AxisMapEntry& m = c.Modal.AxisMap[i];
        m.PhysAxis = phys;
        const AxisSetting& s = tables_.Axis(static_cast<uint16_t>(phys));
        m.AxisSpeed = s.Speed;
        m.AxisAccel = s.Accel;
        m.AxisDecel = s.Decel;
    }
    // Rapid speeds are applied only to program axes that map to an axis the device has.
    for (int i = 0; i < kProgramAxes; ++i) {
        const int a = DeviceAxisOf(c, i);
        if (a >= 0 && a < device_.GetAxisCount())
            ApplyRapidSpeeds(*this, c, i);
    }
    return &c;
}

// Clears the block stack and destroys the context; a pointer not in the list is ignored.
void Runner::RemoveContext(ExecContext* c) {
    for (auto it = contexts_.begin(); it != contexts_.end(); ++it)
        if (it->get() == c) {
            ClearBlocks(*c);
            contexts_.erase(it);
            return;
        }
}

void Runner::RemoveAllContexts() { contexts_.clear(); }

// Each output pointer is optional. Without a current context every position reads 0, and mainLine
// also needs a main task.
int Runner::GetRunPosition(int* mainLine, int* number, int* kind, int* line) {
    const ExecContext* c = currentContext_;
    if (mainLine)
        *mainLine = mainTask_ && c ? static_cast<int>(mainTask_->CurrentLine) : 0;
    if (number)
        *number = c ? c->ProgramNumber : 0;
    if (kind)
        *kind = c ? c->ProgramKind : 0;
    if (line)
        *line = c ? static_cast<int>(c->CurrentLine) : 0;
    return static_cast<int>(RunState());
}

void Runner::EndBlockSearch() {
    blockSearchLine_ = 0;
    // What the search switched stays what the program set: the changed words
    // go to the hardware before the block that ended the search runs.
    for (int w = 0; w < 8; ++w)
        if (device_.OutputImageWord(w) != device_.SearchStartWord(w))
            device_.SetDigitalOutputs(32 * w, 32, device_.OutputImageWord(w));
}

// Stops every device axis. While a motion list is active, the main task's line is taken from list
// item id 1.
void Runner::HaltRun() {
    SetRunState(kHalted);
    device_.ForgetSentState();
    for (int a = 0; a < device_.GetAxisCount() && a < 0x10000; ++a)
        device_.StopAxis(a);
    if (mainTask_ && device_.IsListActive())
        mainTask_->CurrentLine = static_cast<uint32_t>(device_.GetListItemId(1));
}

void Runner::ResumeRun() {
    device_.ForgetSentState();
    // Contexts not suspended under a call restart at ResumePc. Suspended callers keep their Pc
    // until their callee returns.
    for (auto& c : contexts_)
        if (!c->Has(ctxflag::kSuspended)) {
            c->WaitState &= ~kWaitingBit;
            c->Pc = c->ResumePc;
        }
    SetRunCommand(kCmdRun);
    SetRunState(kRunning);
    SetStatusBits(status::kResumed, true);
}

void Runner::ExecutorPass() {
    if (RunState() != kRunning)
        return;
    // One pass at a time: no locked increment needed.
    passes_.store(passes_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    // The following entry is taken before the step, since the step may end and remove this
    // context.
    for (auto it = contexts_.begin(); it != contexts_.end();) {
        const auto next = std::next(it);
        ExecContext* c = it->get();
        // Pause, stop and errors are checked before each context, so a command set by one
        // context's block takes effect before the next context runs.
        if (RunCommand() == kCmdPause && RunState() == kRunning) {
            HaltRun();
            return;
        }
        if (RunCommand() == kCmdStop && RunState() == kRunning) {
            EndRun();
            return;
        }
        if (GetRunError() != 0)
            return;
        // Suspended callers are skipped until their callee returns.
        if (c->Has(ctxflag::kSuspended)) {
            it = next;
            continue;
        }
        currentContext_ = c;
        if (c->Waiting())
            PollWait(*this, *c);
        else
            StepContext(*this, *c);
        bool waiting = false;
        // An ended context hands the current position back to its caller and is removed; if it was
        // the main task, mainTask_ is cleared as well.
        if (c->Has(ctxflag::kEnded)) {
            currentContext_ = c->Caller;
            if (mainTask_ == c)
                mainTask_ = nullptr;
            RemoveContext(c);
        } else {
            waiting = c->Waiting();
        }
        // In single-block mode a completed step pauses the run, unless this context is still
        // waiting.
        if (RunCommand() == kCmdSingle && HasStatusBits(status::kStepComplete) && !waiting) {
            SetRunCommand(kCmdPause);
            SetRunState(kHalted);
        }
        it = next;
    }
    // The run ends once no contexts are left.
    if (contexts_.empty())
        EndRun();
    // kResumed stays visible for one pass only.
    if (HasStatusBits(status::kResumed))
        SetStatusBits(status::kResumed, false);
}

} // namespace kadrun
