#pragma once
// The message calls: a caller stores its source position (file and line) in
// one process-wide place, then makes the call, which copies the position and
// writes a message record through a client (null: the process-wide client).
// Use VARLLOG_AT() right before a call, in the same statement where possible.
#include "varl_log.h"

#include <cstdint>

// The client the calls use when they are given none (null: nothing is written).
void Varl_LogSetProcessClient(Varl_Log* client);
Varl_Log* Varl_LogGetProcessClient();

// Stores the source position and holds the position lock for this thread
// until its next message call.
void Varl_LogSetSourcePosition(const char* file, int line);
#define VARLLOG_AT() Varl_LogSetSourcePosition(__FILE__, __LINE__)

// A filter of 0 uses the client's own filter (every group is filled from it).
int Varl_LogPrintf(uint32_t filter, const char* format, ...) __attribute__((format(printf, 2, 3)));
int Varl_LogPrintfTo(Varl_Log* client, uint32_t filter, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The format is the string resource stringId of the client's instance handle.
int Varl_LogPrintfId(Varl_Log* client, uint32_t filter, unsigned stringId, ...);
// A finished text, used as it stands (never as a format).
int Varl_LogText(Varl_Log* client, uint32_t filter, const char* text);
