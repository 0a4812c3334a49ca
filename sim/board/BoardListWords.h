#pragma once
// What the board keeps per motion list beside the engine's queue: counters
// the state reads report, and the test hooks of the queue-count and
// running-id reads.
#include <cstdint>

namespace simboard {

constexpr int kBoardLists = 16;

// 0x10000000 | list << 24 | listed code: an item for a list's queue.
inline bool IsListedWord(uint32_t code) { return (code & 0xF0000000u) == 0x10000000u; }

// Items a list's board queue holds; the library waits for room below 1000,
// the rest is slack for callers on several threads.
constexpr int kBoardListCapacity = 1024;

struct ListWords {
    int32_t started = 0;   // items started since the list was started
    int32_t lastError = 0; // board-side error of the last refused item, 0 for none
    // Map masks as this list's queued map items set them, for telling how
    // many words a line queued before its map is set up carries.
    uint32_t queuedMaps[16] = {};
    // Test hooks: the next `forced...Polls` reads (all of them while
    // negative) answer the forced value.
    int32_t forcedCount = 0;
    int32_t forcedCountPolls = 0;
    int32_t forcedId = 0;
    int32_t forcedIdPolls = 0;
};

} // namespace simboard
