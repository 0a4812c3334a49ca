#pragma once
// The listed form of a command: instead of running it, the export queues it
// into the board's motion list of the addressed axis as an LmCommandItem.
#include "BoardDriver.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace quen {

// The record the board copies during the request. The library sets only the
// sequence id and the argument words; bytes 4..259 stay zero.
using LmCommandItem = AxListedItem;

constexpr uint32_t ListedCommandWord(int32_t list, uint32_t listedCode) {
    return 0x10000000u | (static_cast<uint32_t>(list) & 0xFu) << 24 | listedCode;
}

// The started list holding the axis, or -1.
int ListOfAxis(int32_t axis);

// Waits for room in the list's board queue, then sends the item {next
// sequence id, words} under the listed code. Sends nothing beyond 34 words.
void QueueListed(int32_t list, uint32_t listedCode, const int32_t* words, size_t count);
inline void QueueListed(int32_t list, uint32_t listedCode, std::initializer_list<int32_t> words) {
    QueueListed(list, listedCode, words.begin(), words.size());
}

// The listed road of a one-axis export: true when the axis is listed and the
// item went out (the export then skips its direct command and its wait).
inline bool QueueIfListed(int32_t axis, uint32_t listedCode, std::initializer_list<int32_t> words) {
    const int list = ListOfAxis(axis);
    if (list < 0)
        return false;
    QueueListed(list, listedCode, words);
    return true;
}

} // namespace quen
