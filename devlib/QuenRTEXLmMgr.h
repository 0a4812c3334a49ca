#pragma once
// The list-motion manager: which axes belong to which started list, the
// sequence id the next queued item carries, and the user parameters kept per
// sequence id. The board runs the lists; the library only remembers these.
#include <cstdint>
#include <mutex>
#include <vector>

namespace quen {

class CQuenRTEXWdmMgr;

struct CLmItem {
    int32_t SeqId;
    int32_t Param[4];
};

class CQuenRTEXLmMgr {
public:
    static constexpr int kLists = 16;
    // Items waiting in a board queue at which a listed call waits for room.
    static constexpr int32_t kQueueFull = 1000;
    static constexpr unsigned kQueuePollMs = 16;

    explicit CQuenRTEXLmMgr(CQuenRTEXWdmMgr& channel) : channel_(channel) {}
    virtual ~CQuenRTEXLmMgr() = default;

    // The callers have checked list (0..15) and parameter (0..3) numbers.
    int StartList(int32_t list, uint32_t axisMask);
    int IsListStarted(int32_t list) const;
    // The lowest list holding bit (axis & 31); none: writes 16, returns 0.
    int FindListOfAxis(int32_t axis, int* list) const;
    int ReleaseList(int32_t list);
    int SetNextItemId(int32_t list, int32_t seqId);
    int GetNextItemId(int32_t list, int* seqId) const;
    int SetNextItemParam(int32_t list, int32_t param, int32_t value);
    // 0 when no record has the next id.
    int GetNextItemParam(int32_t list, int32_t param, int* value) const;
    // The running item's id from the board (0x907); -1 when no record has it.
    int GetRunItemParam(int32_t list, int32_t param, int* value);
    // Waits while the board queue holds kQueueFull items or more, then writes
    // the list's next sequence id. No time limit.
    int WaitQueueRoom(int32_t list, int* seqId);

private:
    const CLmItem* findItem(int32_t list, int32_t seqId) const;

    CQuenRTEXWdmMgr& channel_;
    // Exports on several threads change and read the lists at once; the lock
    // only keeps the stores whole and is never held across a board command.
    mutable std::mutex mutex_;
    uint32_t listAxes_[kLists] = {};
    uint32_t started_ = 0;
    int32_t nextSeqId_[kLists] = {};
    std::vector<CLmItem> items_[kLists];
};

} // namespace quen
