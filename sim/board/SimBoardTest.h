#pragma once
// Test-only control of the simulated boards: fault injection, the request
// journal and the virtual clock. Production code never calls these.
//
// Outside tests each board reads its start settings from the environment:
//   AXIORA_SIM_BOARDS      number of board interfaces present (default 1)
//   AXIORA_SIM_OPEN_FAIL=1 opening the board fails (access denied)
#include "AxioraExport.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define AX_SIM_BOARD_AXES 32
#define AX_SIM_BOARD_MAX_DATA 128

/* One decoded request as the board received it. */
typedef struct AxSimBoardRequest {
    uint32_t code;          /* command code, or the listed command word */
    int32_t typed;          /* 1: typed request (short record, reply record) */
    uint32_t inSize;        /* request bytes */
    uint32_t outSize;       /* reply bytes */
    int32_t wordCount;      /* argument words the command carries */
    uint32_t pointerMask;   /* bit i: argument word i is a pointer */
    int64_t words[24];      /* argument words; a pointer word holds the address */
    int32_t pointee[24];    /* the int32 behind each pointer word once the request is done */
    int32_t dataCount;      /* arrays and items behind pointers, flattened in word order */
    int32_t data[AX_SIM_BOARD_MAX_DATA];
    int32_t reply[8];       /* typed requests: the reply words */
    uint32_t status;        /* 0, or the error the request failed with */
    double time;            /* virtual time of the request, seconds */
} AxSimBoardRequest;

/* Pending requests. */
#define AX_SIM_PENDING_OFF 0  /* every request is done at once */
#define AX_SIM_PENDING_NOW 1  /* reported pending, already complete when the call returns */
#define AX_SIM_PENDING_HOLD 2 /* reported pending, held until axSimBoardReleasePending */

/* Back to the start state (settings from the environment, journal empty,
 * clock following real time). */
AXIORA_EXPORT void axSimBoardReset(int kind);

/* Interfaces: how many are present; bit i of unreadableMask makes the path of
 * interface i unreadable; setError != 0 makes building the set fail. */
AXIORA_EXPORT void axSimBoardSetInterfaces(int kind, int count, uint32_t unreadableMask, uint32_t setError);
/* Opening fails with this error (0: opening succeeds). */
AXIORA_EXPORT void axSimBoardSetOpenError(int kind, uint32_t error);
/* How many times the interfaces were enumerated, the board opened and closed. */
AXIORA_EXPORT int axSimBoardEnumerations(int kind);
AXIORA_EXPORT int axSimBoardOpens(int kind);
AXIORA_EXPORT int axSimBoardCloses(int kind);
/* Index of the interface the last successful open used (-1: none). */
AXIORA_EXPORT int axSimBoardOpenedInterface(int kind);

/* Fail the next request with this error: at once, or (onCompletion 1)
 * through the pending path with the error as completion status. */
AXIORA_EXPORT void axSimBoardFailNext(int kind, uint32_t error, int onCompletion);
/* Fail the next request of this command code whose first count argument
 * words equal leadingWords (count 0: any request of the code) with this
 * error, at once; other requests run as usual until one matches. */
AXIORA_EXPORT void axSimBoardFailNextOf(int kind, uint32_t code, const int64_t* leadingWords, int count,
                                        uint32_t error);
AXIORA_EXPORT void axSimBoardSetPendingMode(int kind, int mode);
/* Completes the held requests; returns how many. */
AXIORA_EXPORT int axSimBoardReleasePending(int kind);
AXIORA_EXPORT int axSimBoardHeldRequests(int kind);

/* Axis state. DevMioStatus bits forced on and off over the simulated ones. */
AXIORA_EXPORT void axSimBoardForceMioBits(int kind, int axis, uint32_t setBits, uint32_t clearBits);
AXIORA_EXPORT uint32_t axSimBoardMioStatus(int kind, int axis);
/* The axis's last error as the board keeps it: what became of the last
 * command for the axis, until the next command the board takes or refuses
 * for it (reads and polls leave it). */
AXIORA_EXPORT void axSimBoardSetLastError(int kind, int axis, int32_t error);
/* The next command the board takes for the axis does its work and reports
 * this error as the axis's last error, in place of 0. */
AXIORA_EXPORT void axSimBoardReportNext(int kind, int axis, int32_t error);
AXIORA_EXPORT void axSimBoardSetServoCount(int kind, int count);
AXIORA_EXPORT int axSimBoardServoOn(int kind, int axis);
AXIORA_EXPORT void axSimBoardSetAlarm(int kind, int axis, int on);

/* Journal: off by default outside tests; cleared by Reset. Keeps the newest
   100,000 entries (older ones are dropped). */
AXIORA_EXPORT void axSimBoardSetJournal(int kind, int on);
AXIORA_EXPORT int axSimBoardJournalCount(int kind);
/* Copies entry i; 1 when it exists. */
AXIORA_EXPORT int axSimBoardJournalEntry(int kind, int index, AxSimBoardRequest* out);
AXIORA_EXPORT void axSimBoardJournalClear(int kind);

/* Virtual clock: time stands still unless the test advances it, or each
 * request advances it by stepSeconds. */
AXIORA_EXPORT void axSimBoardUseVirtualClock(int kind, double stepSeconds);
AXIORA_EXPORT void axSimBoardAdvance(int kind, double seconds);
AXIORA_EXPORT double axSimBoardTime(int kind);

#ifdef __cplusplus
} /* extern "C" */
#endif
