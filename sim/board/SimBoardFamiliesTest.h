#pragma once
// Test-only control of the simulated boards' firmware registers, home polls
// and motion lists. Production code never calls these.
#include "AxioraExport.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct AxSimBoardFirmware {
    int32_t systemState;
    int32_t fwuBits[2];
    int32_t bootFlag;
    int32_t updateMode;
    int32_t resets;
    int32_t lastResetArg;
    int32_t frames;       /* frames received */
    int32_t lastFrameArg;
    int32_t lastFrameLength;
} AxSimBoardFirmware;

AXIORA_EXPORT void axSimBoardFirmware(int kind, AxSimBoardFirmware* out);
AXIORA_EXPORT void axSimBoardSetSystemState(int kind, int32_t state);
/* Copies up to size bytes of the last frame received; returns its length. */
AXIORA_EXPORT int axSimBoardLastFrame(int kind, uint8_t* buf, int size);
/* Command position of an axis, pulses. */
AXIORA_EXPORT int32_t axSimBoardPosition(int kind, int axis);
/* The next `polls` home polls (0x708) of the axis answer `reply`. */
AXIORA_EXPORT void axSimBoardForceHomeReply(int kind, int axis, int32_t reply, int polls);
/* The next `polls` done polls (0x407) of the axis answer `word` (polls < 0:
 * every poll until forced again; 0 ends forcing). */
AXIORA_EXPORT void axSimBoardForceDoneWord(int kind, int axis, int32_t word, int polls);
/* End-limit sensors of an axis at these positions (pulses); a side whose
 * fitted flag is 0 has none. */
AXIORA_EXPORT void axSimBoardSetEndLimits(int kind, int axis, int minusFitted, int32_t minus, int plusFitted,
                                          int32_t plus);

/* A motion list as the board runs it. */
typedef struct AxSimBoardList {
    int32_t state;        /* 0 ended, 1 started, 2 suspended */
    uint32_t axisMask;
    int32_t waiting;      /* items queued, not counting the running one */
    int32_t running;      /* 1 while an item runs */
    int32_t runningSeqId; /* the last item started, or as 0x906 set it */
    int32_t started;      /* items started since the list was started */
} AxSimBoardList;
/* 1 for lists 0..15, 0 otherwise. */
AXIORA_EXPORT int axSimBoardList(int kind, int list, AxSimBoardList* out);
/* The next `polls` reads of the list's queue count (0x905 state 5) or
 * running sequence id (0x907) answer `value`; polls < 0: every read, polls
 * 0: the simulated value again. */
AXIORA_EXPORT void axSimBoardForceListQueueCount(int kind, int list, int32_t value, int polls);
AXIORA_EXPORT void axSimBoardForceListRunningId(int kind, int list, int32_t value, int polls);

#ifdef __cplusplus
} /* extern "C" */
#endif
