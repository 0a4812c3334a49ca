#pragma once
// The library's embedded resources: bytes kept in the library under a type
// and a numeric id.
#include <cstddef>
#include <cstdint>

namespace nwsdk {

struct ScriptResource {
    uint16_t type;
    uint16_t id;
    const char* data;
    size_t size; // exact: the bytes hold no terminator of their own
};

const ScriptResource* FindScriptResource(uint16_t type, uint16_t id);

} // namespace nwsdk
