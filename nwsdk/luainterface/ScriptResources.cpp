/*
 * Holds the embedded scripts in a static table and finds one by type and id with a linear search.
 * It returns null when no entry matches.
 */
#include "ScriptResources.h"

#include "LuaScript.h"

namespace nwsdk {

namespace {

#define SEPARATOR "-- #############################################################################"

// The settings script: blocking off, a 10000 ms response wait.
constexpr char kSettingsScript[] =
    "--[[\r\n"
    "\r\n"
    "--]]\r\n"
    "\r\n"
    SEPARATOR "\r\n"
    "-- Global Blocking\r\n"
    "\r\n"
    "   this.SetGlobalBlocking(this, 0); -- FALSE\r\n"
    "   this.SetGlobalResponseWait(this, 10000); -- ms\r\n"
    "\r\n"
    SEPARATOR;

#undef SEPARATOR

// Pins the script's byte count without its terminator, so any edit to the text must also update
// this check.
static_assert(sizeof kSettingsScript - 1 == 299, "settings script length");

// The size excludes the array's terminating NUL, matching the exact size ScriptResource keeps.
const ScriptResource kResources[] = {
    {kScriptResourceType, kSettingsScriptId, kSettingsScript, sizeof kSettingsScript - 1},
};

} // namespace

const ScriptResource* FindScriptResource(uint16_t type, uint16_t id) {
    for (const ScriptResource& r : kResources)
        if (r.type == type && r.id == id) return &r;
    return nullptr;
}

} // namespace nwsdk
