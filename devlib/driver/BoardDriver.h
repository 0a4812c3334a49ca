#pragma once
// The board driver's interface as the device library sees it: find the
// board's device interfaces, open one, send requests with the one control
// code, close it. On Linux the simulated board implements it, in the
// caller's process, like a driver in the caller's address space; a real
// driver's user-mode side would implement the same functions.
//
// Results are Windows error numbers (5 access denied, 6 invalid handle,
// 122 buffer too small, 997 pending, ...), never errno values.
#include "AxioraExport.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The one control code of the board driver. */
#define AX_IOCTL_BOARD_COMMAND 0x80002000u

/* Board families: the driver of each device-library build finds its own board. */
#define AX_BOARD_KIND_RTEX 0
#define AX_BOARD_KIND_MLINK3 1
#define AX_BOARD_KINDS 2

#define AX_BOARD_PACKET_WORDS 24

/* A generic request: the command code and its argument words. Value words
 * are 32-bit ints sign-extended, pointer words full addresses. */
typedef struct AxBoardCommandPacket {
    uint32_t code;
    uint32_t pad;
    int64_t words[AX_BOARD_PACKET_WORDS];
} AxBoardCommandPacket;

/* A listed request: the packet's code is the listed command word
 * 0x10000000 | (list & 0xF) << 24 | command, its one argument word the
 * address of this item, which lives only until the request returns: the
 * board copies it during the request. Bytes 4..259 carry nothing. */
#define AX_LISTED_ITEM_WORDS 34
typedef struct AxListedItem {
    int32_t SeqId;
    uint8_t Reserved[256];
    int32_t Words[AX_LISTED_ITEM_WORDS];
} AxListedItem;

/* Completion of a request the driver left pending: the driver calls
 * complete() exactly once, from any thread, with the final status
 * (0 success, else a Windows error number). */
typedef struct AxBoardOverlapped {
    void (*complete)(struct AxBoardOverlapped* self, uint32_t status, uint32_t bytes);
} AxBoardOverlapped;

/* Device interfaces of one board kind. Returns a set id >= 0, or -1 with
 * *error set when the set cannot be built. */
AXIORA_EXPORT int axBoardGetInterfaces(int kind, uint32_t* error);
/* 1 when interface `index` exists in the set, 0 past its end. */
AXIORA_EXPORT int axBoardEnumInterface(int set, int index);
/* Device path of an interface. With no buffer or a short one: 0, *error 122
 * and *required set. A path that cannot be read: 0 with its *error. */
AXIORA_EXPORT int axBoardInterfacePath(int set, int index, char* buf, size_t size, size_t* required,
                                       uint32_t* error);
AXIORA_EXPORT void axBoardDestroyInterfaces(int set);

/* Opens a device path. Returns a handle > 0, or -1 with *error. */
AXIORA_EXPORT intptr_t axBoardOpen(const char* path, uint32_t* error);
/* 1 when the handle was closed, 0 with *error otherwise. */
AXIORA_EXPORT int axBoardClose(intptr_t handle, uint32_t* error);

/* One request. A generic request is an AxBoardCommandPacket (inSize =
 * sizeof); a typed request is a short record of 32-bit words {code, args}
 * answered in a reply record of outSize bytes. Returns 1 when done at once;
 * 0 with *error otherwise: 997 means pending, and the driver then calls
 * overlapped->complete() once it is done. */
AXIORA_EXPORT int axBoardDeviceIoControl(intptr_t handle, uint32_t controlCode, const void* in, uint32_t inSize,
                                         void* out, uint32_t outSize, uint32_t* bytesReturned,
                                         AxBoardOverlapped* overlapped, uint32_t* error);

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(AxBoardCommandPacket) == 200, "board packet: code, pad, 24 pointer-sized words");
static_assert(offsetof(AxBoardCommandPacket, words) == 8, "words follow the code and its pad");
static_assert(sizeof(AxListedItem) == 396, "the listed item");
static_assert(offsetof(AxListedItem, Words) == 260, "argument words of a listed item");
#endif
