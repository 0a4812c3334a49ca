// Flow-control and call instructions: optional stop and pause, calls and
// returns, the end of a task, If/Elif/Else/Endif, For/Next, While, jumps,
// Goto and the assignment.
#include "Evaluator.h"
#include "ExecContext.h"
#include "Executor.h"
#include "ProgramFile.h"
#include "RunConvert.h"
#include "RunErrors.h"
#include "Runner.h"
#include "Variables.h"

#include <cctype>

namespace kadrun {
namespace {

// Longest expression text, in bytes, that a condition or an assignment evaluates; longer text
// raises -1110.
constexpr uint32_t kMaxText = 1024;
// A context at this call depth may not call further; the error code depends on the kind of program
// called.
constexpr int kMaxCallDepth = 1000;

// Sets kHoldPc so that StepContext keeps this target instead of moving Pc to the block end.
void jump(ExecContext& c, uint32_t target) {
    c.Pc = target;
    c.Set(ctxflag::kHoldPc, true);
}

// A condition is true when its value, rounded, is not 0.
bool conditionAt(Runner& r, uint32_t at, uint32_t blockEnd, bool* tooLong) {
    // The condition text is everything from at to the block end. With text over 1024 bytes the
    // result is false with -1110 set, so callers check tooLong before acting on it.
    const uint32_t length = blockEnd > at ? blockEnd - at : 0;
    *tooLong = length > kMaxText;
    if (*tooLong) {
        r.SetRunError(-1110);
        return false;
    }
    return RoundToInt(EvalCodeExpression(r, at, length)) != 0;
}

// Kinds 1 to 4 are sub-programs, macros, M codes and T codes; any other kind reads the T-code
// table.
const std::vector<ProgramEntry>& tableOf(Runner& r, int kind) {
    const ProgramTables& t = r.Program();
    switch (kind) {
    case 1: return t.SubPrograms;
    case 2: return t.Macros;
    case 3: return t.MCodes;
    default: return t.TCodes;
    }
}

// The first entry with the number wins.
const ProgramEntry* findEntry(Runner& r, int kind, int number) {
    for (const ProgramEntry& e : tableOf(r, kind))
        if (e.Number() == number)
            return &e;
    return nullptr;
}

int depthCode(int kind) {
    switch (kind) {
    case 1: return -1160;
    case 2: return -1170;
    case 3: return -1180;
    default: return -1190;
    }
}

// The caller is suspended; the callee starts at its program's first block.
void startCall(ExecContext& caller, ExecContext& callee, const ProgramEntry& e, int kind, int number) {
    // Both caller flags keep its Pc where the call site set it: the caller is not stepped while
    // suspended, and the calling block does not advance Pc.
    caller.Set(ctxflag::kSuspended, true);
    caller.Set(ctxflag::kHoldPc, true);
    callee.ProgramNumber = static_cast<uint16_t>(number);
    callee.ProgramKind = static_cast<uint16_t>(kind);
    callee.CodeBase = e.Start;
    callee.CodeEnd = e.End;
    // The callee's Pc is relative to its program's start.
    callee.Pc = 0;
}

// Ends the block, skipping its remaining words.
uint32_t endBlock(Runner&, ExecContext&, uint32_t, uint32_t blockEnd) { return blockEnd; }

uint32_t optionalStop(Runner& r, ExecContext&, uint32_t, uint32_t blockEnd) {
    // M01 pauses only while its enable bit is set.
    if (r.HasStatusBits(status::kM01Enable))
        r.PauseRun();
    return blockEnd;
}

uint32_t pause(Runner& r, ExecContext&, uint32_t, uint32_t blockEnd) {
    r.PauseRun();
    return blockEnd;
}

uint32_t subProgramCall(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    int number = -1;
    // The number comes from the last N, P or S word in the block; e.g. M98 P12 calls sub-program
    // 12. With no such word, or no such program, the block simply ends.
    for (uint32_t at = offset; at + 4 <= blockEnd;) {
        CodeWord w;
        at = ReadWord(r, at, &w);
        const char l = static_cast<char>(std::toupper(static_cast<unsigned char>(w.Letter())));
        if (l == 'N' || l == 'P' || l == 'S')
            number = WordValueInt(r, w);
    }
    const ProgramEntry* e = number >= 0 ? findEntry(r, 1, number) : nullptr;
    if (!e)
        return blockEnd;
    if (c.CallDepth >= kMaxCallDepth) {
        r.SetRunError(depthCode(1));
        return blockEnd;
    }
    // The caller resumes at the block after this one.
    c.Pc = blockEnd - c.CodeBase;
    ExecContext* callee = r.CreateContext(&c, -1);
    startCall(c, *callee, *e, 1, number);
    return blockEnd;
}

uint32_t macroCall(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    // Maps each letter to the callee's LocalFloat slot that it fills; letters with a negative
    // entry pass no argument.
    static const int8_t kArgument[26] = {1, 2, 3, 7, 8, 9, -1, 11, 4, 5, 6, -1, 13,
                                         -1, -1, -1, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};
    // Depth is checked before the callee is created, so a refused call leaves nothing behind to
    // remove.
    if (c.CallDepth >= kMaxCallDepth) {
        r.SetRunError(depthCode(2));
        return blockEnd;
    }
    // The callee exists before its number is known, because the argument words fill it while the
    // block is read.
    ExecContext* callee = r.CreateContext(&c, -1);
    int number = -1;
    for (uint32_t at = offset; at + 4 <= blockEnd;) {
        CodeWord w;
        at = ReadWord(r, at, &w);
        const int l = std::toupper(static_cast<unsigned char>(w.Letter()));
        if (l == 'P')
            number = WordValueInt(r, w);
        else if (l >= 'A' && l <= 'Z' && kArgument[l - 'A'] > 0)
            callee->LocalFloat[kArgument[l - 'A']] = ToFloat(WordValueReal(r, w));
    }
    const ProgramEntry* e = number >= 0 ? findEntry(r, 2, number) : nullptr;
    if (!e) {
        // No such macro: the context is discarded and the caller goes on.
        r.RemoveContext(callee);
        return blockEnd;
    }
    c.Pc = blockEnd - c.CodeBase;
    startCall(c, *callee, *e, 2, number);
    return blockEnd;
}

uint32_t returnFromCall(Runner& r, ExecContext& c, uint32_t offset, uint32_t) {
    // F and S flow back to the caller, which becomes runnable again; ExecutorPass then removes the
    // ended context.
    if (ExecContext* caller = c.Caller) {
        caller->F = c.F;
        caller->S = c.S;
        caller->Set(ctxflag::kSuspended, false);
    } else {
        // A return without a caller raises -1200 but still ends the context.
        r.SetRunError(-1200);
    }
    c.Set(ctxflag::kEnded, true);
    // Returning offset lets the words after the return in the same block still run.
    return offset;
}

uint32_t returnFromMCode(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    offset = returnFromCall(r, c, offset, blockEnd);
    // ProgramNumber is the returning M-code program's own number: only program 30, with M30
    // enabled, stops the run and flags the end as an M30 end.
    if (c.ProgramNumber == 30 && r.HasStatusBits(status::kM30Enable)) {
        r.SetRunCommand(kCmdStop);
        r.SetStatusBits(status::kEndedByM30, true);
    }
    return offset;
}

uint32_t endOfTask(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    // A task restarts at its first block when kRepeat is set; otherwise it ends.
    if (c.ProgramKind == 0) {
        if (c.Has(ctxflag::kRepeat))
            jump(c, 0);
        else
            c.Set(ctxflag::kEnded, true);
        return offset;
    }
    // In a called program it is a return: the caller must not stay suspended.
    return returnFromCall(r, c, offset, blockEnd);
}

uint32_t ifBlock(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    // The If word is followed by the next-branch target, the end target and then the condition
    // text.
    const uint32_t next = ReadCodeU32(r, offset);
    const uint32_t end = ReadCodeU32(r, offset + 4);
    const BlockRecord* top = TopBlock(c);
    // The chain id is one more than the top record's, so nested chains differ; e.g. an If inside a
    // chain with id 1 gets id 2.
    const uint16_t id = top ? static_cast<uint16_t>(top->Id() + 1) : 1;
    // The record is pushed before the condition runs, so a condition that is too long still leaves
    // a record for Endif.
    PushBlock(r, c, false, id, next, end);
    bool tooLong = false;
    const bool truth = conditionAt(r, offset + 8, blockEnd, &tooLong);
    if (tooLong)
        return blockEnd;
    BlockRecord* rec = TopBlock(c);
    // State 1 marks that a branch of this chain has been taken.
    rec->SetState(truth ? 1 : 0);
    // A false condition goes to the next Elif or Else, or to the end when next is 0.
    if (!truth)
        jump(c, next ? next : end);
    return blockEnd;
}

uint32_t elifBlock(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    BlockRecord* top = TopBlock(c);
    // If a branch was already taken, the rest of the chain is skipped.
    if (top && top->State() == 1) {
        jump(c, top->EndTarget);
        return blockEnd;
    }
    if (!top) {
        r.SetRunError(-1130);
        return blockEnd;
    }
    const uint32_t next = ReadCodeU32(r, offset);
    // The continuation takes the chain's id and end target. Because it becomes the top record, a
    // later Elif or Else tests its state.
    BlockRecord* rec = PushBlock(r, c, true, top->Id(), next, 0);
    const uint32_t end = rec->EndTarget;
    bool tooLong = false;
    const bool truth = conditionAt(r, offset + 4, blockEnd, &tooLong);
    if (tooLong)
        return blockEnd;
    rec = TopBlock(c);
    rec->SetState(truth ? 1 : 0);
    if (!truth)
        jump(c, next ? next : end);
    return blockEnd;
}

uint32_t elseBlock(Runner& r, ExecContext& c, uint32_t, uint32_t blockEnd) {
    const BlockRecord* top = TopBlock(c);
    if (!top) {
        r.SetRunError(-1130);
        return blockEnd;
    }
    // Else falls into its body only when no branch has been taken.
    if (top->State() == 1)
        jump(c, top->EndTarget);
    return blockEnd;
}

uint32_t endifBlock(Runner& r, ExecContext& c, uint32_t, uint32_t blockEnd) {
    const BlockRecord* top = TopBlock(c);
    if (!top) {
        r.SetRunError(-1130);
        return blockEnd;
    }
    // Pops the whole chain that has the top record's id.
    PopBlocksById(c, top->Id());
    return blockEnd;
}

uint32_t forBlock(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    const uint32_t end = ReadCodeU32(r, offset);
    // These defaults apply to missing words: start 0, last value 10, step 1.
    int variable = 0, start = 0, last = 10, step = 1;
    for (uint32_t at = offset + 4; at + 4 <= blockEnd;) {
        CodeWord w;
        at = ReadWord(r, at, &w);
        switch (std::toupper(static_cast<unsigned char>(w.Letter()))) {
        case '#':
        case 'I': variable = WordValueInt(r, w); break;
        case 'S': start = WordValueInt(r, w); break;
        case 'E': last = WordValueInt(r, w); break;
        case 'D': step = WordValueInt(r, w); break;
        default: break;
        }
    }
    // After a Next the variable steps by D with wrapping unsigned addition; otherwise it starts at
    // S.
    const int value = c.Has(ctxflag::kForNext) ? static_cast<int>(static_cast<uint32_t>(GetVarInt(r, variable)) +
                                                                   static_cast<uint32_t>(step))
                                               : start;
    SetVar(r, variable, static_cast<uint32_t>(value), false);
    // The exit test uses the value read back from the variable.
    const int now = GetVarInt(r, variable);
    // The loop leaves once the value passes last in the step's direction; e.g. S1 E3 D1 runs with
    // 1, 2 and 3, then jumps to the end when 4 > 3.
    if (step < 0 ? now < last : now > last)
        jump(c, end);
    return blockEnd;
}

uint32_t nextBlock(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    // Jumps back to the For block and flags the repeat, so For steps the variable instead of
    // restarting it.
    jump(c, ReadCodeU32(r, offset));
    c.Set(ctxflag::kForNext, true);
    return blockEnd;
}

uint32_t whileBlock(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    const uint32_t end = ReadCodeU32(r, offset);
    bool tooLong = false;
    const bool truth = conditionAt(r, offset + 4, blockEnd, &tooLong);
    // A false condition goes to the end target; a condition that is too long falls into the body
    // with the error set.
    if (!tooLong && !truth)
        jump(c, end);
    return blockEnd;
}

uint32_t jumpBlock(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    jump(c, ReadCodeU32(r, offset));
    return blockEnd;
}

uint32_t gotoLabel(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    if (offset + 4 > blockEnd)
        return blockEnd;
    CodeWord w;
    ReadWord(r, offset, &w);
    // The label number is the code of the word after Goto.
    const int label = w.Code();
    // Every matching label jumps, so the last match in the table wins; with no match the program
    // goes on at the next block.
    for (const LabelEntry& e : r.Program().Labels)
        if (e.OwnerNumber() == c.ProgramNumber && e.OwnerKind() == c.ProgramKind && e.Label() == label)
            jump(c, e.Address);
    return blockEnd;
}

uint32_t assignment(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    (void)c;
    if (offset + 4 > blockEnd)
        return blockEnd;
    CodeWord target;
    const uint32_t text = ReadWord(r, offset, &target);
    // The expression is the rest of the block after the target word.
    const uint32_t length = blockEnd > text ? blockEnd - text : 0;
    if (length > kMaxText) {
        r.SetRunError(-1110);
        return blockEnd;
    }
    const float value = ToFloat(EvalCodeExpression(r, text, length));
    const char letter = target.Letter();
    if (letter == '#') {
        // The variable index is taken modulo 65536, and the value is stored as float bits.
        SetVar(r, WordValueInt(r, target) & 0xFFFF, FloatToBits(value), true);
    } else if (letter == 'Y' || letter == 'y') {
        // Y sets a digital output to 1 when the value rounds to nonzero. It then counts as a
        // single-block step: the first step in a block marks the block done, and a second one
        // completes it.
        r.Device().SetDigitalOutput(WordValueInt(r, target), RoundToInt(value) != 0 ? 1 : 0);
        if (r.HasStatusBits(status::kStepBlockDone))
            r.SetStatusBits(status::kStepComplete, true);
        else
            r.SetStatusBits(status::kStepBlockDone, true);
    } else {
        // Any other target letter raises -1120.
        r.SetRunError(-1120);
    }
    return blockEnd;
}

struct Registration {
    Registration() {
        // Motion and modal codes end their block until their handlers exist.
        for (uint16_t g : {0, 1, 2, 3, 4, 17, 18, 19, 37, 53, 54, 59, 90, 91, 94, 95, 96, 97, 101, 102, 103, 110})
            RegisterHandler(g, endBlock);
        RegisterHandler(65, macroCall);
        RegisterHandler(1001, optionalStop);
        RegisterHandler(1002, pause);
        RegisterHandler(1098, subProgramCall);
        RegisterHandler(1511, subProgramCall);
        for (uint16_t m : {1099, 1515, 1517, 1521})
            RegisterHandler(m, returnFromCall);
        RegisterHandler(1519, returnFromMCode);
        RegisterHandler(1513, endOfTask);
        RegisterHandler(1500, ifBlock);
        RegisterHandler(1501, elifBlock);
        RegisterHandler(1502, elseBlock);
        RegisterHandler(1503, endifBlock);
        RegisterHandler(1504, forBlock);
        RegisterHandler(1505, nextBlock);
        RegisterHandler(1506, whileBlock);
        RegisterHandler(1507, jumpBlock);
        RegisterHandler(1509, endBlock);
        RegisterHandler(1510, gotoLabel);
        RegisterHandler(1522, assignment);
    }
};

} // namespace

// The static runs the registrations on the first call only. A later RegisterHandler for the same
// code replaces these handlers.
void RegisterFlowHandlers() { static Registration once; }

// User M- and T-code programs: the rest of the calling block runs after the return.
uint32_t CallUserProgram(Runner& r, ExecContext& c, int kind, int number, uint32_t offset, uint32_t blockEnd) {
    // M30 with its enable bit cleared is skipped and the block goes on; so does a code with no
    // program.
    if (kind == 3 && number == 30 && !r.HasStatusBits(status::kM30Enable))
        return offset;
    const ProgramEntry* e = findEntry(r, kind, number);
    if (!e)
        return offset;
    if (c.CallDepth >= kMaxCallDepth) {
        r.SetRunError(depthCode(kind));
        return blockEnd;
    }
    // The caller is left mid-block: Pc points behind the calling word, and kContinueBlock makes
    // StepContext save the block's header and end, so the remaining words run after the return.
    c.Pc = offset - c.CodeBase;
    c.Set(ctxflag::kContinueBlock, true);
    ExecContext* callee = r.CreateContext(&c, -1);
    startCall(c, *callee, *e, kind, number);
    callee->CurrentLine = 0;
    return blockEnd;
}

} // namespace kadrun
