// Motion lists: queued items started one after the other.
#include "MotionEngineImpl.h"

namespace axiora::sim {

// --- lists ---

void MotionEngine::setListStarter(ListStarter s) { d_->starter = std::move(s); }

// The mask check only runs below 64 axes, because shifting a 64-bit value by 64 or more is
// undefined. At 64 axes or more, every mask passes. Starting a list that is already started or
// suspended overwrites its mask and keeps whatever is queued.
MotionError MotionEngine::listStart(int l, std::uint64_t mask) {
  if (!d_->okList(l)) return MotionError::InvalidList;
  if (axisCount() < 64 && (mask >> axisCount()) != 0) return MotionError::InvalidAxis;
  d_->lists[l].state = ListState::Started;
  d_->lists[l].mask = mask;
  return MotionError::None;
}

MotionError MotionEngine::listSuspend(int l) {
  if (!d_->okList(l)) return MotionError::InvalidList;
  // Suspend and resume both work from Started or Suspended. Only an Ended list refuses them.
  if (d_->lists[l].state == ListState::Ended) return MotionError::ListNotStarted;
  d_->lists[l].state = ListState::Suspended;
  return MotionError::None;
}

MotionError MotionEngine::listResume(int l) {
  if (!d_->okList(l)) return MotionError::InvalidList;
  if (d_->lists[l].state == ListState::Ended) return MotionError::ListNotStarted;
  d_->lists[l].state = ListState::Started;
  return MotionError::None;
}

// Ending always succeeds, even on a list that is already ended, and it drops every queued item.
MotionError MotionEngine::listEnd(int l) {
  if (!d_->okList(l)) return MotionError::InvalidList;
  ListData& ld = d_->lists[l];
  ld.state = ListState::Ended;
  ld.queue.clear();
  return MotionError::None;
}

// Pushing is accepted in any list state. Only the capacity limit from the options refuses an item.
MotionError MotionEngine::listPush(int l, ListItem item) {
  if (!d_->okList(l)) return MotionError::InvalidList;
  ListData& ld = d_->lists[l];
  if (ld.queue.size() >= d_->opt.listCapacity) return MotionError::ListFull;
  ld.queue.push_back(std::move(item));
  return MotionError::None;
}

// An invalid index reads as Ended, the same as a list never started. The queries below likewise
// return 0 or false for a bad index.
ListState MotionEngine::listState(int l) const {
  return d_->okList(l) ? d_->lists[l].state : ListState::Ended;
}
std::uint64_t MotionEngine::listAxes(int l) const { return d_->okList(l) ? d_->lists[l].mask : 0; }
std::size_t MotionEngine::listQueued(int l) const {
  return d_->okList(l) ? d_->lists[l].queue.size() : 0;
}
bool MotionEngine::listRunning(int l) const { return d_->okList(l) && d_->lists[l].running; }
std::uint32_t MotionEngine::listRunningSeqId(int l) const {
  return d_->okList(l) ? d_->lists[l].runningSeq : 0;
}
// The id is stored as given, whether or not the list is running.
MotionError MotionEngine::setListRunningSeqId(int l, std::uint32_t seq) {
  if (!d_->okList(l)) return MotionError::InvalidList;
  d_->lists[l].runningSeq = seq;
  return MotionError::None;
}

void MotionEngine::setEventHandler(EventHandler h) { d_->handler = std::move(h); }


}  // namespace axiora::sim
