// The test-only C API over the simulated boards.
#include "SimBoardTest.h"

#include "SimBoard.h"

using simboard::boardOf;

extern "C" {

// The macro declares b in the calling function and returns fallback for an unknown kind. An empty
// fallback yields a bare return for void functions. Because it declares b, it can be used only
// once per function.
#define WITH_BOARD(kind, fallback)                                                                                   \
    simboard::SimBoard* b = boardOf(kind);                                                                           \
    if (!b)                                                                                                          \
        return fallback;

void axSimBoardReset(int kind) { WITH_BOARD(kind, ) b->reset(); }
void axSimBoardSetInterfaces(int kind, int count, uint32_t unreadableMask, uint32_t setError) {
    WITH_BOARD(kind, ) b->setInterfaces(count, unreadableMask, setError);
}
void axSimBoardSetOpenError(int kind, uint32_t error) { WITH_BOARD(kind, ) b->setOpenError(error); }
// The counters are public fields, so they are read directly under the board's lock. -1 marks an
// unknown kind, which keeps it distinct from a count of 0.
int axSimBoardEnumerations(int kind) {
    WITH_BOARD(kind, -1) std::lock_guard g(b->lock);
    return b->enumerations_;
}
int axSimBoardOpens(int kind) {
    WITH_BOARD(kind, -1) std::lock_guard g(b->lock);
    return b->opens_;
}
int axSimBoardCloses(int kind) {
    WITH_BOARD(kind, -1) std::lock_guard g(b->lock);
    return b->closes_;
}
// -1 is returned both for an unknown kind and for a board with no successful open.
int axSimBoardOpenedInterface(int kind) {
    WITH_BOARD(kind, -1) std::lock_guard g(b->lock);
    return b->openedInterface_;
}
// Any nonzero onCompletion selects failure through the pending path.
void axSimBoardFailNext(int kind, uint32_t error, int onCompletion) {
    WITH_BOARD(kind, ) b->failNext(error, onCompletion != 0);
}
void axSimBoardFailNextOf(int kind, uint32_t code, const int64_t* leadingWords, int count, uint32_t error) {
    WITH_BOARD(kind, ) b->failNextOf(code, leadingWords, count, error);
}
void axSimBoardSetPendingMode(int kind, int mode) { WITH_BOARD(kind, ) b->setPendingMode(mode); }
// An unknown kind returns 0, the same as having no held requests to release.
int axSimBoardReleasePending(int kind) { WITH_BOARD(kind, 0) return b->releasePending(); }
int axSimBoardHeldRequests(int kind) { WITH_BOARD(kind, 0) return b->heldRequests(); }
void axSimBoardForceMioBits(int kind, int axis, uint32_t setBits, uint32_t clearBits) {
    WITH_BOARD(kind, ) b->forceMioBits(axis, setBits, clearBits);
}
// An unknown kind reports 0, meaning no MIO bits set.
uint32_t axSimBoardMioStatus(int kind, int axis) { WITH_BOARD(kind, 0) return b->mioStatus(axis); }
void axSimBoardSetLastError(int kind, int axis, int32_t error) { WITH_BOARD(kind, ) b->setLastError(axis, error); }
void axSimBoardReportNext(int kind, int axis, int32_t error) { WITH_BOARD(kind, ) b->reportNext(axis, error); }
void axSimBoardSetServoCount(int kind, int count) { WITH_BOARD(kind, ) b->setServoCount(count); }
int axSimBoardServoOn(int kind, int axis) { WITH_BOARD(kind, 0) return b->servoOn(axis); }
void axSimBoardSetAlarm(int kind, int axis, int on) { WITH_BOARD(kind, ) b->setAlarm(axis, on != 0); }
void axSimBoardSetJournal(int kind, int on) { WITH_BOARD(kind, ) b->setJournal(on != 0); }
int axSimBoardJournalCount(int kind) { WITH_BOARD(kind, 0) return b->journalCount(); }
// The bool is converted to the C API's 1/0. An unknown kind returns 0, just like a missing entry.
int axSimBoardJournalEntry(int kind, int index, AxSimBoardRequest* out) {
    WITH_BOARD(kind, 0) return b->journalEntry(index, out) ? 1 : 0;
}
void axSimBoardJournalClear(int kind) { WITH_BOARD(kind, ) b->journalClear(); }
void axSimBoardUseVirtualClock(int kind, double stepSeconds) { WITH_BOARD(kind, ) b->useVirtualClock(stepSeconds); }
void axSimBoardAdvance(int kind, double seconds) { WITH_BOARD(kind, ) b->advance(seconds); }
// An unknown kind reads as time 0.
double axSimBoardTime(int kind) { WITH_BOARD(kind, 0) return b->time(); }

} // extern "C"
