// List motion.
#include "PmxSdkParts.h"

namespace pmxsim {

// ---- List motion ----------------------------------------------------------------------
// Between LmBeginList and LmEndList the motion calls on the list's axes are
// recorded instead of run; LmStartMotion runs them one after the other.

int Sdk::LmMapAxes(int LmIndex, int MapMask1, int MapMask2) {
  Lock lk = enter();
  if (int rc = checkList(LmIndex)) return rc;
  auto& l = list_[static_cast<std::size_t>(LmIndex)];
  // The mapping can't change while items are being recorded or while a started list still runs.
  // listFinished also ends a list that has just finished.
  if (l.recording || !listFinished(LmIndex)) return errorCode(Reason::Busy);
  // MapMask1 gives axes 0 to 31 and MapMask2 axes 32 to 63. Casting through uint32_t stops a
  // negative int from sign-extending, so MapMask1 = -1 sets only bits 0 to 31.
  const uint64_t mask = static_cast<uint32_t>(MapMask1) | (uint64_t{static_cast<uint32_t>(MapMask2)} << 32);
  // A bit at or above axes_ names an axis that doesn't exist. With 64 axes every bit is valid, and
  // the guard avoids a shift by 64.
  if (axes_ < 64 && (mask >> axes_) != 0) return errorCode(Reason::InvalidAxis);
  l.mask = mask;
  return 0;
}

int Sdk::LmBeginList(int LmIndex) {
  Lock lk = enter();
  if (int rc = checkList(LmIndex)) return rc;
  auto& l = list_[static_cast<std::size_t>(LmIndex)];
  // A list needs its axes mapped by LmMapAxes before recording.
  if (l.mask == 0) return errorCode(Reason::InvalidList);
  if (!listFinished(LmIndex)) return errorCode(Reason::Busy);
  // Beginning again throws away whatever was recorded before.
  l.items.clear();
  l.recording = true;
  return 0;
}

int Sdk::LmEndList(int LmIndex) {
  Lock lk = enter();
  if (int rc = checkList(LmIndex)) return rc;
  auto& l = list_[static_cast<std::size_t>(LmIndex)];
  if (!l.recording) return errorCode(Reason::InvalidList);
  l.recording = false;
  return 0;
}

int Sdk::LmStartMotion(int LmIndex) {
  Lock lk = enter();
  if (int rc = checkList(LmIndex)) return rc;
  auto& l = list_[static_cast<std::size_t>(LmIndex)];
  // There is nothing to run while recording is still open, with no axes mapped, or with no items.
  if (l.recording || l.mask == 0 || l.items.empty()) return errorCode(Reason::InvalidList);
  if (!listFinished(LmIndex)) return errorCode(Reason::Busy);
  // The engine calls this for each queued item. item.code indexes the recorded closures, and a
  // code out of range is refused as InvalidList.
  eng_->setListStarter([this](MotionEngine& e, int list, const axiora::sim::ListItem& item) {
    const auto& l = list_[static_cast<std::size_t>(list)];
    if (item.code >= l.items.size()) return MotionError::InvalidList;
    const MotionError err = l.items[item.code](e);
    // Every item after the first starts as the one before it ends.
    if (err == MotionError::None && item.seqId > 1) {
      // Only mapped axes that are still moving get the successive-start event.
      for (int a = 0; a < axes_; ++a)
        if ((l.mask & (1ull << a)) && !e.isDone(a)) raise(a, kEventSuccessiveStart);
    }
    return err;
  });
  if (int rc = motionCode(eng_->listStart(LmIndex, l.mask), kNoAxis)) return rc;
  // seqId counts from 1 and code is the 0-based index into items, so the third item gets seqId 3
  // and code 2.
  for (std::size_t i = 0; i < l.items.size(); ++i) {
    axiora::sim::ListItem item;
    item.seqId = static_cast<uint32_t>(i + 1);
    item.code = static_cast<uint32_t>(i);
    if (int rc = motionCode(eng_->listPush(LmIndex, std::move(item)), kNoAxis)) {
      // When a push fails, the list is ended in the engine so that a partial queue does not run;
      // l.started stays false.
      eng_->listEnd(LmIndex);
      return rc;
    }
  }
  l.started = true;
  eng_->advance(0);  // the first item starts now, not at the next step of time
  // This delivers any event raised by the first item's starter, such as its phase events.
  flushRaised();
  return 0;
}

int Sdk::LmAbortMotion(int LmIndex) {
  Lock lk = enter();
  if (int rc = checkList(LmIndex)) return rc;
  auto& l = list_[static_cast<std::size_t>(LmIndex)];
  if (l.started) {
    // The queue is ended before the mapped axes get a normal (not emergency) stop, so no further
    // item starts. Recording is dropped whether or not the list had started.
    eng_->listEnd(LmIndex);
    eng_->stopGroup(l.mask, false);
    l.started = false;
  }
  l.recording = false;
  return 0;
}

int Sdk::LmIsDone(int LmIndex, int* IsDone) {
  Lock lk = enter();
  if (int rc = checkList(LmIndex)) return rc;
  if (IsDone == nullptr) return errorCode(Reason::NullPointer);
  *IsDone = listFinished(LmIndex) ? 1 : 0;
  return 0;
}

int Sdk::LmWaitDone(int LmIndex, int IsBlocking) {
  // The index is checked here because listFinished indexes list_ without checking. An SDK that is
  // not loaded reports NotLoaded rather than InvalidList.
  if (LmIndex < 0 || LmIndex >= kLists) {
    Lock lk(mu_);
    return loaded_ ? errorCode(Reason::InvalidList) : errorCode(Reason::NotLoaded);
  }
  return waitFor(IsBlocking, [&](bool& done) {
    // Loading is checked again on every check of the wait.
    if (!loaded_) return errorCode(Reason::NotLoaded);
    done = listFinished(LmIndex);
    return 0;
  });
}

int Sdk::LmCurSequence(int LmIndex, int* SeqIndex) {
  Lock lk = enter();
  if (int rc = checkList(LmIndex)) return rc;
  if (SeqIndex == nullptr) return errorCode(Reason::NullPointer);
  *SeqIndex = static_cast<int>(eng_->listRunningSeqId(LmIndex));
  return 0;
}

int Sdk::LmDoPutOne(int LmIndex, int Channel, int OutState, int) {
  // Any nonzero OutState becomes bit 0 of a one-channel put.
  return LmDoPutMulti(LmIndex, Channel, 1, OutState != 0 ? 1 : 0, 0);
}

int Sdk::LmDoPutMulti(int LmIndex, int IniChan, int NumChan, int OutStates, int) {
  Lock lk = enter();
  if (int rc = checkList(LmIndex)) return rc;
  if (int rc = ioRange(IniChan, NumChan)) return rc;
  auto& l = list_[static_cast<std::size_t>(LmIndex)];
  if (!l.recording) return errorCode(Reason::InvalidList);
  // The outputs change only when the list reaches this item, not now. The arguments are captured
  // by value for that later run.
  return record(l, [this, IniChan, NumChan, OutStates](MotionEngine&) {
    for (int i = 0; i < NumChan; ++i) {
      doState_.set(std::size_t(IniChan + i), (OutStates & (1 << i)) != 0);
    }
    return MotionError::None;
  });
}

// Stops call this so that any started list sharing an axis with the stopped ones is ended and
// won't start its next item.
void Sdk::endListsOn(uint64_t axes) {
  for (std::size_t i = 0; i < list_.size(); ++i) {
    auto& l = list_[i];
    if (l.started && (l.mask & axes) != 0) {
      eng_->listEnd(static_cast<int>(i));
      l.started = false;
    }
  }
}

// A started list is finished once nothing is queued and its axes stand;
// finishing ends it in the engine.
bool Sdk::listFinished(int list) {
  auto& l = list_[static_cast<std::size_t>(list)];
  if (!l.started) return true;
  // A list is finished only when its queue is empty and every mapped axis is done.
  if (eng_->listQueued(list) != 0 || !eng_->allDone(l.mask)) return false;
  eng_->listEnd(list);
  l.started = false;
  return true;
}

}  // namespace pmxsim
