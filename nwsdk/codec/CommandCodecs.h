#pragma once
// The payload codecs of every remote command, generated from the remote rows
// of CommandTable.def: for the library a request writer Write<Stem>Request and
// a reply reader Read<Stem>Reply with its reply record <Stem>Reply; for the
// daemon the mirror, a request reader into <ExportStem>Request and a reply
// writer. Values go byte-wise through a pooled CPacketStream; no codec
// checks a length or has a failure result.
#include "NodeInfo.h"

#include <cstddef>
#include <cstdint>

namespace nwsdk {

constexpr int kListElements = 32;
constexpr int kTextBytes = 32;

enum class FieldType : uint8_t { I32, U32, F64, I32A, F64A, TXT, NODE, End };
enum class CommandCheck : uint8_t { None, Node, Map, NodeMap, Other };
enum class ExportKind : uint8_t { Remote, Local, Composite };
enum class TraceShape : uint8_t { Std, Short, None, Own };

#define NWSDK_IF_1(...) __VA_ARGS__
#define NWSDK_IF_0(...)

// A row of the table seen as a command: local and composite rows send
// nothing and have no codec.
#define NWSDK_KIND_Remote(...) __VA_ARGS__
#define NWSDK_KIND_Local(...)
#define NWSDK_KIND_Composite(...)
#define NWSDK_ROW_AS_COMMAND(Kind, Id, Ex, Stem, Fam, Lvl, Chk, ChkArg, Shape, Hook, Waits, WaitsWhen, WS, WO, RS, RO, \
                             QB, PB, Params, Args)                                                                     \
    NWSDK_KIND_##Kind(NWSDK_COMMAND(Id, Ex, Stem, Fam, Lvl, Chk, Waits, WS, WO, RS, RO, QB, PB))

#define NWSDK_MEMBER(T, N) NWSDK_MEMBER_##T(N)
#define NWSDK_MEMBER_I32(N) int32_t N;
#define NWSDK_MEMBER_U32(N) uint32_t N;
#define NWSDK_MEMBER_F64(N) double N;
#define NWSDK_MEMBER_I32A(N) int32_t N[kListElements];
#define NWSDK_MEMBER_F64A(N) double N[kListElements];
#define NWSDK_MEMBER_TXT(N) char N[kTextBytes];
#define NWSDK_MEMBER_NODE(N) _NODE_INFO N;

#define NWSDK_PARAM(T, N) , NWSDK_PARAM_##T(N)
#define NWSDK_PARAM_I32(N) int32_t N
#define NWSDK_PARAM_U32(N) uint32_t N
#define NWSDK_PARAM_F64(N) double N
#define NWSDK_PARAM_I32A(N) const int32_t* N
#define NWSDK_PARAM_F64A(N) const double* N
#define NWSDK_PARAM_TXT(N) const char* N
#define NWSDK_PARAM_NODE(N) const _NODE_INFO* N

// Request records (one per command, the daemon's view) and reply records
// (one per reader).
#define NWSDK_COMMAND(Id, Ex, Stem, Fam, Lvl, Chk, Waits, WS, WO, RS, RO, QB, PB) \
    struct Stem##Request { NWSDK_REQ_##Ex(NWSDK_MEMBER) };                       \
    NWSDK_IF_##RO(struct RS##Reply { NWSDK_REP_##Ex(NWSDK_MEMBER) };)
#define NWSDK_ROW NWSDK_ROW_AS_COMMAND
#include "CommandTable.def"
#undef NWSDK_ROW
#undef NWSDK_COMMAND

// The library's writers and readers, the daemon's readers and writers.
#define NWSDK_COMMAND(Id, Ex, Stem, Fam, Lvl, Chk, Waits, WS, WO, RS, RO, QB, PB)  \
    NWSDK_IF_##WO(int Write##WS##Request(void* buffer NWSDK_REQ_##Ex(NWSDK_PARAM));) \
    NWSDK_IF_##RO(void Read##RS##Reply(const void* buffer, RS##Reply* record);)     \
    void Read##Stem##Request(const void* buffer, Stem##Request* record);          \
    NWSDK_IF_##RO(int Write##RS##Reply(void* buffer, const RS##Reply* record);)
#define NWSDK_ROW NWSDK_ROW_AS_COMMAND
#include "CommandTable.def"
#undef NWSDK_ROW
#undef NWSDK_COMMAND

struct FieldInfo {
    const char* name;
    FieldType type;
};

// One row of the table, with type-erased codecs for tables of tests and for
// the daemon's dispatch.
struct CommandInfo {
    uint32_t id;
    const char* exportName;
    const char* writerName;
    const char* readerName;
    const char* family;
    int traceLevel;
    CommandCheck check;
    bool waits;
    int requestBytes;
    int replyBytes;
    const FieldInfo* request; // ends with FieldType::End
    const FieldInfo* reply;
    std::size_t requestRecordSize;
    std::size_t replyRecordSize;
    std::size_t returnValueOffset; // of ReturnValue in the reply record
    int (*writeRequest)(void* buffer, const void* requestRecord);
    void (*readRequest)(const void* buffer, void* requestRecord);
    void (*readReply)(const void* buffer, void* replyRecord);
    int (*writeReply)(void* buffer, const void* replyRecord);
};

// One row of the table as an export, remote, local or composite alike.
struct ExportInfo {
    const char* name;
    uint32_t id; // 0 for a local or composite export
    ExportKind kind;
    const char* family;
    int traceLevel;
    CommandCheck check;
    TraceShape shape;
    bool hooked;    // a family step (nwsdk::hook::<name>) does the work
    bool core;      // the core defines it itself
    int parameters; // in the order of the C parameters
};

constexpr int kExportCount = 228;
extern const ExportInfo kExports[kExportCount];

constexpr int kCommandCount = 198;
extern const CommandInfo kCommands[kCommandCount];
// The row of a sent id, or null for an id that has no codec.
const CommandInfo* FindCommand(uint32_t id);
// Width of a field on the wire.
int FieldBytes(FieldType type);

} // namespace nwsdk
