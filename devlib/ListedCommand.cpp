#include "ListedCommand.h"

#include "QuenRTEXDll.h"

#include <cstring>

namespace quen {

int ListOfAxis(int32_t axis) {
    int list = CQuenRTEXLmMgr::kLists;
    return TheLists().FindListOfAxis(axis, &list) ? list : -1;
}

void QueueListed(int32_t list, uint32_t listedCode, const int32_t* words, size_t count) {
    if (count > AX_LISTED_ITEM_WORDS)
        Raise(kErrorInvalidParameter);
    LmCommandItem item;
    std::memset(&item, 0, sizeof item);
    int seqId = 0;
    TheLists().WaitQueueRoom(list, &seqId);
    item.SeqId = seqId;
    for (size_t i = 0; i < count; ++i)
        item.Words[i] = words[i];
    // The board copies the item before the request completes; it lives on
    // this frame only.
    TheChannel().Send(ListedCommandWord(list, listedCode), &item);
}

} // namespace quen
