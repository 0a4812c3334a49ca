/*
 * Keeps, under one mutex, each list's axis mask, a bitmask of started lists, the sequence id the
 * next item will carry, and a vector of parameter records per list. Records are keyed by that next
 * id, so SetNextItemId has to come before the SetNextItemParam calls meant for an item.
 * GetRunItemParam and WaitQueueRoom ask the board through the channel before they take the lock.
 */
#include "QuenRTEXLmMgr.h"

#include "QuenRTEXWdmMgr.h"

#include "AxioraHost.h"

namespace quen {

int CQuenRTEXLmMgr::StartList(int32_t list, uint32_t axisMask) {
    std::lock_guard lock(mutex_);
    // Masks are ORed, so starting again adds axes and keeps earlier ones: 0x3 then 0x4 leaves 0x7.
    listAxes_[list] |= axisMask;
    started_ |= 1u << list;
    return 1;
}

int CQuenRTEXLmMgr::IsListStarted(int32_t list) const {
    std::lock_guard lock(mutex_);
    return (started_ >> list) & 1u;
}

int CQuenRTEXLmMgr::FindListOfAxis(int32_t axis, int* list) const {
    std::lock_guard lock(mutex_);
    // Only the low five bits of axis pick the bit, so axis 33 tests the same bit as axis 1.
    const uint32_t bit = 1u << (axis & 31);
    for (int l = 0; l < kLists; ++l)
        if (listAxes_[l] & bit) {
            if (list)
                *list = l;
            return 1;
        }
    if (list)
        *list = kLists;
    return 0;
}

int CQuenRTEXLmMgr::ReleaseList(int32_t list) {
    std::lock_guard lock(mutex_);
    // Releasing clears the mask and started bit but keeps the list's next id and stored records.
    listAxes_[list] = 0;
    started_ &= ~(1u << list);
    return 1;
}

int CQuenRTEXLmMgr::SetNextItemId(int32_t list, int32_t seqId) {
    std::lock_guard lock(mutex_);
    nextSeqId_[list] = seqId;
    return 1;
}

int CQuenRTEXLmMgr::GetNextItemId(int32_t list, int* seqId) const {
    std::lock_guard lock(mutex_);
    *seqId = nextSeqId_[list];
    return 1;
}

// Takes no lock itself; both callers already hold mutex_.
const CLmItem* CQuenRTEXLmMgr::findItem(int32_t list, int32_t seqId) const {
    for (const CLmItem& item : items_[list])
        if (item.SeqId == seqId)
            return &item;
    return nullptr;
}

int CQuenRTEXLmMgr::SetNextItemParam(int32_t list, int32_t param, int32_t value) {
    std::lock_guard lock(mutex_);
    const int32_t id = nextSeqId_[list];
    CLmItem record{id, {0, 0, 0, 0}};
    auto& store = items_[list];
    // An existing record for the id is taken out and appended again with the change, so each id
    // keeps one record and its other parameters: {5,0,0,0} with param 2 set to 9 becomes
    // {5,0,9,0}.
    for (auto it = store.begin(); it != store.end(); ++it)
        if (it->SeqId == id) {
            record = *it;
            store.erase(it);
            break;
        }
    record.Param[param] = value;
    store.push_back(record);
    return 1;
}

int CQuenRTEXLmMgr::GetNextItemParam(int32_t list, int32_t param, int* value) const {
    std::lock_guard lock(mutex_);
    const CLmItem* item = findItem(list, nextSeqId_[list]);
    *value = item ? item->Param[param] : 0;
    return 1;
}

int CQuenRTEXLmMgr::GetRunItemParam(int32_t list, int32_t param, int* value) {
    // The board query runs before the lock is taken, so a raising send leaves the mutex untouched.
    int32_t running = 0;
    channel_.Send(0x907, list, &running);
    std::lock_guard lock(mutex_);
    const CLmItem* item = findItem(list, running);
    *value = item ? item->Param[param] : -1;
    return 1;
}

int CQuenRTEXLmMgr::WaitQueueRoom(int32_t list, int* seqId) {
    for (;;) {
        int32_t waiting = 0;
        // Each round is one board query; while 1000 or more items wait, it pumps one message and
        // sleeps 16 ms before asking again.
        channel_.Send(0x905, list, 5, &waiting);
        if (waiting < kQueueFull)
            break;
        // One message per round, whatever the caller's IsBlocking.
        axHostPumpMessages(0);
        axHostSleep(kQueuePollMs);
    }
    std::lock_guard lock(mutex_);
    *seqId = nextSeqId_[list];
    return 1;
}

} // namespace quen
