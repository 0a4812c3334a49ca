#pragma once
// The interpreter's core: block steps, word decoding, the dispatcher with its
// handler table and the single-block gate, the block stacks, and the
// flow-control and call handlers. Every handler takes the runner (the one
// context of the run) and the executing program context.
#include <cstdint>

namespace kadrun {

class Runner;
struct ExecContext;
struct BlockRecord;

// handler (runner, context, offset behind the instruction word, block end)
// -> offset at which the block's word loop goes on.
using Handler = uint32_t (*)(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd);

// Codes: G n is n, M n is 1000 + n.
void RegisterHandler(uint16_t code, Handler handler);
Handler HandlerFor(uint16_t code);

int StepContext(Runner& r, ExecContext& c);
uint32_t DecodeWord(Runner& r, ExecContext& c, uint16_t tag, uint32_t operand, uint32_t offset, uint32_t blockEnd,
                    bool* handled = nullptr);
uint32_t DispatchCode(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd);

// Block stack (at most 65,536 records; the oldest goes first).
BlockRecord* PushBlock(Runner& r, ExecContext& c, bool continuation, uint16_t id, uint32_t nextTarget,
                       uint32_t endTarget);
BlockRecord* TopBlock(ExecContext& c);
void PopBlock(ExecContext& c);
void PopBlocksById(ExecContext& c, uint16_t id);
void ClearBlocks(ExecContext& c);

// Registers the flow-control and call handlers (once per process).
void RegisterFlowHandlers();
// Registers the modal and setting handlers (once per process).
void RegisterModalHandlers();
// Registers G04, G37 and the wait pollers (once per process).
void RegisterMotionHandlers();

// Time base: elapsed milliseconds of the runner's clock (unsigned, wrapping),
// and a high-resolution counter with its elapsed time (unit 0 us, 1 ms, else s).
bool TimeoutElapsed(uint32_t start, uint32_t timeout);
uint64_t ReadPerfCounter();
uint64_t PerfElapsed(uint64_t start, int unit);
uint32_t SpeedModeHandler(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd);
uint32_t ContextModeHandler(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd);

// Waits: the motion handlers install the poller of their waits.
using WaitPoller = void (*)(Runner& r, ExecContext& c);
void SetWaitPoller(WaitPoller poller);
void PollWait(Runner& r, ExecContext& c);

} // namespace kadrun
