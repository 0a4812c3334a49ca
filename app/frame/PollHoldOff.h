#pragma once
// Keeps the status poller's passes away from the device library while a
// platform switch or a node search replaces the library object. The holder
// raises PollStopRequest and waits while PollBusy is set; a pass sets
// PollBusy first, then looks at the request (leaving at once when it is
// raised), and keeps PollBusy until its last library call.
#include <atomic>

extern std::atomic<int> PollStopRequest;
extern std::atomic<int> PollBusy;
// Passes that went through the axes, for diagnostics.
extern std::atomic<unsigned> PollPassCount;

// Raises the stop request and returns once no pass is inside the library,
// looking again every 10 ms.
void HoldStatusPoller();
// Withdraws the stop request.
void ReleaseStatusPoller();
