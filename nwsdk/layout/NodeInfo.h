#pragma once
// The node records the daemon sends byte for byte, and the table of them the
// library keeps. All fields are 32-bit, so the table (193,804 bytes) has no
// member that needs 8-byte alignment.
#include <cstddef>
#include <cstdint>

namespace nwsdk {

constexpr int kModuleSlots = 10;
constexpr int kNodeRecords = 255;

struct _MODULE_SLOT {
    int32_t ChannelCount;
    int32_t ModuleType;
    int32_t ModuleIndex;
};
static_assert(sizeof(_MODULE_SLOT) == 12);

struct _NODE_INFO {
    int32_t NodeId;
    int32_t Extra1;
    int32_t Extra2;
    int32_t Extra3;
    int32_t DioModuleCount;
    int32_t MotionModuleCount;
    int32_t AiModuleCount;
    int32_t AoModuleCount;
    int32_t MdioModuleCount;
    int32_t CntModuleCount;
    _MODULE_SLOT DioModules[kModuleSlots];
    _MODULE_SLOT MotionModules[kModuleSlots];
    _MODULE_SLOT AiModules[kModuleSlots];
    _MODULE_SLOT AoModules[kModuleSlots];
    _MODULE_SLOT MdioModules[kModuleSlots];
    _MODULE_SLOT CntModules[kModuleSlots];
};
static_assert(sizeof(_NODE_INFO) == 760);
static_assert(offsetof(_NODE_INFO, DioModuleCount) == 16);
static_assert(offsetof(_NODE_INFO, CntModuleCount) == 36);
static_assert(offsetof(_NODE_INFO, DioModules) == 40);
static_assert(offsetof(_NODE_INFO, MotionModules) == 160);
static_assert(offsetof(_NODE_INFO, AiModules) == 280);
static_assert(offsetof(_NODE_INFO, AoModules) == 400);
static_assert(offsetof(_NODE_INFO, MdioModules) == 520);
static_assert(offsetof(_NODE_INFO, CntModules) == 640);

struct _NODE_INFO_TABLE {
    int32_t Count;
    _NODE_INFO Nodes[kNodeRecords];
};
static_assert(sizeof(_NODE_INFO_TABLE) == 193804);
static_assert(offsetof(_NODE_INFO_TABLE, Nodes) == 4);

} // namespace nwsdk
