#pragma once
// The completion waits of the moving exports: poll back to back, no pause and
// no time limit; with IsBlocking 0 the calling thread's messages are
// dispatched before every poll, with any other value never. A yield between
// polls leaves the processor to the threads that move the axes.
#include "AxioraHost.h"

#include <cstdint>
#include <thread>

namespace quen {

template <class Poll>
void WaitUntil(int isBlocking, Poll&& isDone) {
    for (;;) {
        if (isBlocking == 0)
            axHostPumpMessages(1);
        if (isDone())
            return;
        std::this_thread::yield();
    }
}

// One axis: done word 1 from 0x407 and, with the axis's in-position check on,
// the in-position bit of 0xA06 as well.
void WaitAxisDone(int32_t axis, int isBlocking);

} // namespace quen
