/*
 * Builds the packet codec of every command from the rows of CommandTable.def, which is included
 * four times. The first expansion defines the typed request writers, reply readers, reply writers
 * and request readers over a CPacketStream. The second defines, in an unnamed namespace, each
 * command's field lists and void* adapters. The third fills kCommands with ids, names, flags,
 * record sizes, the ReturnValue offset and those adapters, and the fourth fills kExports. Every
 * writer returns the stream's length once its fields are written. FindCommand and FieldBytes
 * answer lookups against these tables.
 */
#include "CommandCodecs.h"

#include "PacketStream.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace nwsdk {

namespace {

// Lists always travel as 32 elements; a missing list travels as zeros.
void putInt32List(CPacketStream& s, const int32_t* v) {
    // The zero list is static, so a null list still sends kListElements elements without building
    // anything per call.
    static const int32_t zeros[kListElements] = {};
    s.WriteInt32Array(v ? v : zeros, kListElements);
}
void putDoubleList(CPacketStream& s, const double* v) {
    static const double zeros[kListElements] = {};
    s.WriteDoubleArray(v ? v : zeros, kListElements);
}
// A text travels as 32 bytes: the text up to its terminator, then zeros,
// so a short caller buffer is never read past its end.
void putText(CPacketStream& s, const char* text) {
    // The buffer starts zeroed and n stops at kTextBytes, so "AB" travels as two bytes followed by
    // zeros. A text of kTextBytes or more characters travels as its first kTextBytes bytes, with
    // no terminator.
    char bytes[kTextBytes] = {};
    if (text) {
        std::size_t n = 0;
        while (n < sizeof bytes && text[n] != 0) ++n;
        std::memcpy(bytes, text, n);
    }
    s.WriteBytes(bytes, kTextBytes);
}
// A null node travels as a zero-initialised _NODE_INFO.
[[maybe_unused]] void putNode(CPacketStream& s, const _NODE_INFO* node) {
    _NODE_INFO zero {};
    s.WriteNodeInfo(node ? node : &zero);
}

} // namespace

// The field's type tag is pasted onto the macro name to choose the writer: NWSDK_PUT(I32, Axis)
// becomes s->WriteInt32(Axis);. These macros write parameters, so lists and texts go through the
// helpers that handle null.
#define NWSDK_PUT(T, N) NWSDK_PUT_##T(N)
#define NWSDK_PUT_I32(N) s->WriteInt32(N);
#define NWSDK_PUT_U32(N) s->WriteUInt32(N);
#define NWSDK_PUT_F64(N) s->WriteDouble(N);
#define NWSDK_PUT_I32A(N) putInt32List(*s, N);
#define NWSDK_PUT_F64A(N) putDoubleList(*s, N);
#define NWSDK_PUT_TXT(N) putText(*s, N);
#define NWSDK_PUT_NODE(N) putNode(*s, N);

// These write from record->N. Record arrays are members and cannot be null, so they are written
// directly, with no zero fallback.
#define NWSDK_PUTREC(T, N) NWSDK_PUTREC_##T(N)
#define NWSDK_PUTREC_I32(N) s->WriteInt32(record->N);
#define NWSDK_PUTREC_U32(N) s->WriteUInt32(record->N);
#define NWSDK_PUTREC_F64(N) s->WriteDouble(record->N);
#define NWSDK_PUTREC_I32A(N) s->WriteInt32Array(record->N, kListElements);
#define NWSDK_PUTREC_F64A(N) s->WriteDoubleArray(record->N, kListElements);
#define NWSDK_PUTREC_TXT(N) s->WriteBytes(record->N, kTextBytes);
#define NWSDK_PUTREC_NODE(N) s->WriteNodeInfo(&record->N);

// These fill record->N from the stream, in the same field order the writers use.
#define NWSDK_GET(T, N) NWSDK_GET_##T(N)
#define NWSDK_GET_I32(N) s->ReadInt32(&record->N);
#define NWSDK_GET_U32(N) s->ReadUInt32(&record->N);
#define NWSDK_GET_F64(N) s->ReadDouble(&record->N);
#define NWSDK_GET_I32A(N) s->ReadInt32Array(record->N, kListElements);
#define NWSDK_GET_F64A(N) s->ReadDoubleArray(record->N, kListElements);
#define NWSDK_GET_TXT(N) s->ReadBytes(record->N, kTextBytes);
#define NWSDK_GET_NODE(N) s->ReadNodeInfo(&record->N);

// Each request field becomes ", q->N", which passes a stored request's fields as the typed
// writer's arguments.
#define NWSDK_RECARG(T, N) , q->N

// Each field becomes a {name, type} entry; the lists below end with a {nullptr, End} sentinel.
#define NWSDK_INFO(T, N) {#N, FieldType::T},

// The request reader is emitted for every row. The (void) record keeps a row with no request
// fields from leaving record unused. The readers cast away const only because SetBuffer takes a
// void*.
#define NWSDK_COMMAND(Id, Ex, Stem, Fam, Lvl, Chk, Waits, WS, WO, RS, RO, QB, PB)          \
    NWSDK_IF_##WO(int Write##WS##Request(void* buffer NWSDK_REQ_##Ex(NWSDK_PARAM)) {          \
        CPacketStreamPtr s;                                                                 \
        s->SetBuffer(buffer);                                                               \
        NWSDK_REQ_##Ex(NWSDK_PUT) return s->GetLength();                                    \
    })                                                                                      \
    NWSDK_IF_##RO(void Read##RS##Reply(const void* buffer, RS##Reply* record) {             \
        CPacketStreamPtr s;                                                                 \
        s->SetBuffer(const_cast<void*>(buffer));                                            \
        NWSDK_REP_##Ex(NWSDK_GET)                                                           \
    } int Write##RS##Reply(void* buffer, const RS##Reply* record) {                         \
        CPacketStreamPtr s;                                                                 \
        s->SetBuffer(buffer);                                                               \
        NWSDK_REP_##Ex(NWSDK_PUTREC) return s->GetLength();                                 \
    })                                                                                      \
    void Read##Stem##Request(const void* buffer, Stem##Request* record) {                   \
        CPacketStreamPtr s;                                                                 \
        s->SetBuffer(const_cast<void*>(buffer));                                            \
        NWSDK_REQ_##Ex(NWSDK_GET)(void) record;                                             \
    }
#define NWSDK_ROW NWSDK_ROW_AS_COMMAND
#include "CommandTable.def"
#undef NWSDK_ROW
#undef NWSDK_COMMAND

namespace {

// The adapters cast the untyped records to the row's Stem request type and RS reply type, so every
// command can be driven through the same four function types.
#define NWSDK_COMMAND(Id, Ex, Stem, Fam, Lvl, Chk, Waits, WS, WO, RS, RO, QB, PB)                  \
    const FieldInfo kRequest_##Ex[] = {NWSDK_REQ_##Ex(NWSDK_INFO){nullptr, FieldType::End}};         \
    const FieldInfo kReply_##Ex[] = {NWSDK_REP_##Ex(NWSDK_INFO){nullptr, FieldType::End}};           \
    int writeRequest_##Ex(void* b, const void* r) {                                                \
        [[maybe_unused]] const auto* q = static_cast<const Stem##Request*>(r);                      \
        return Write##WS##Request(b NWSDK_REQ_##Ex(NWSDK_RECARG));                                  \
    }                                                                                               \
    void readRequest_##Ex(const void* b, void* r) { Read##Stem##Request(b, static_cast<Stem##Request*>(r)); } \
    void readReply_##Ex(const void* b, void* r) { Read##RS##Reply(b, static_cast<RS##Reply*>(r)); }           \
    int writeReply_##Ex(void* b, const void* r) { return Write##RS##Reply(b, static_cast<const RS##Reply*>(r)); }
#define NWSDK_ROW NWSDK_ROW_AS_COMMAND
#include "CommandTable.def"
#undef NWSDK_ROW
#undef NWSDK_COMMAND

} // namespace

// Each entry records both record sizes and the offset of ReturnValue in the reply, so a reply can
// be sized and its result found without knowing its type.
const CommandInfo kCommands[kCommandCount] = {
#define NWSDK_COMMAND(Id, Ex, Stem, Fam, Lvl, Chk, Waits, WS, WO, RS, RO, QB, PB)                                 \
    {Id, #Ex, "Write" #WS "Request", "Read" #RS "Reply", #Fam, Lvl, CommandCheck::Chk, Waits != 0, QB, PB,          \
     kRequest_##Ex, kReply_##Ex, sizeof(Stem##Request), sizeof(RS##Reply), offsetof(RS##Reply, ReturnValue), writeRequest_##Ex, readRequest_##Ex,    \
     readReply_##Ex, writeReply_##Ex},
#define NWSDK_ROW NWSDK_ROW_AS_COMMAND
#include "CommandTable.def"
#undef NWSDK_ROW
#undef NWSDK_COMMAND
};

// Each argument expands to +1, so a row with three arguments gives 0 +1 +1 +1, which is 3.
#define NWSDK_COUNT_ARG(...) +1
// The stringised Hook column sets one flag when it reads "Hook" and the other when it reads
// "Core"; any other value clears both.
#define NWSDK_ROW(Kind, Id, Ex, Stem, Fam, Lvl, Chk, ChkArg, Shape, Hook, Waits, WaitsWhen, WS, WO, RS, RO, QB, PB, \
                  Params, Args)                                                                                    \
    {#Ex, Id, ExportKind::Kind, #Fam, Lvl, CommandCheck::Chk, TraceShape::Shape, std::string_view(#Hook) == "Hook",   \
     std::string_view(#Hook) == "Core", 0 NWSDK_ARGS_##Ex(NWSDK_COUNT_ARG)},
const ExportInfo kExports[kExportCount] = {
#include "CommandTable.def"
};
#undef NWSDK_ROW
#undef NWSDK_COUNT_ARG

// A linear search that returns the first entry with this id, or nullptr for an id with no entry.
const CommandInfo* FindCommand(uint32_t id) {
    for (const auto& c : kCommands)
        if (c.id == id) return &c;
    return nullptr;
}

// These are wire sizes. A list of kListElements int32 values takes 4 × 32 = 128 bytes, and the End
// sentinel takes none.
int FieldBytes(FieldType type) {
    switch (type) {
    case FieldType::I32:
    case FieldType::U32: return 4;
    case FieldType::F64: return 8;
    case FieldType::I32A: return 4 * kListElements;
    case FieldType::F64A: return 8 * kListElements;
    case FieldType::TXT: return kTextBytes;
    case FieldType::NODE: return int(sizeof(_NODE_INFO));
    case FieldType::End: return 0;
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

} // namespace nwsdk
