/*
 * Binds native script objects to a Lua machine. Each object owns a registry-referenced table whose
 * element [0] holds the object's address, and each registered name in that table is a LuaCallback
 * closure carrying a method index. Compiling runs a chunk while that table is the global this.
 * Calls from Lua go through LuaCallback, which accepts only a live object of the same machine
 * called with its own table. Calls into Lua go SelectScriptFunction, then any AddParam, then
 * CallSelected, which relies on the two values the select left on the stack.
 */
#include "LuaScript.h"

#include "AxioraHost.h"
#include "ScriptResources.h"

#include <cstdint>
#include <exception>
#include <new>

namespace nwsdk {

namespace {

// Only reports the text on the host's debug output; each caller still decides whether to go on.
void Assertion(const char* text) {
    std::string line(text);
    line += '\n';
    axHostDebugOutput(line.c_str());
}

constexpr char kCallFailed[] = "LuaCallback -> Failed to call the class function";

// ERROR_FUNCTION_FAILED
constexpr unsigned kFunctionFailed = 1627;

} // namespace

// On a stopped machine thisRef_ stays 0, so Alive is false and every method refuses. Only a table
// that got a reference above 0 is recorded as live for LuaCallback.
CLuaScript::CLuaScript(CLuaVirtualMachine& vm) : vm_(vm) {
    if (!vm.Ok()) return;
    // The generation ties the object to this state, so after a restart the object counts as dead
    // even though the machine runs again.
    generation_ = vm.Generation();
    vm.Protect(0, [this](lua_State* L) {
        lua_newtable(L);
        lua_pushlightuserdata(L, this);
        lua_rawseti(L, -2, 0);
        thisRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
        return 0;
    });
    if (thisRef_ > 0) vm.AttachObject(this);
}

CLuaScript::~CLuaScript() {
    // Detaching comes before the Alive test, so LuaCallback stops resolving this address even when
    // the machine has since been stopped or restarted.
    vm_.DetachObject(this);
    if (!Alive()) return;
    // A script that kept the table finds no object behind it any more.
    vm_.Protect(0, [this](lua_State* L) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, thisRef_);
        lua_pushnil(L);
        lua_rawseti(L, -2, 0);
        return 0;
    });
}

// The generation test rejects a reference number from an earlier state, which could name an
// unrelated value in the new registry.
bool CLuaScript::Alive() const { return vm_.Ok() && generation_ == vm_.Generation() && thisRef_ > 0; }

bool CLuaScript::MachineOk() const {
    if (Alive()) return true;
    Assertion("VM Not OK");
    return false;
}

bool CLuaScript::CompileBuffer(const char* buffer, size_t length) {
    if (!buffer) Assertion("CLuaScript::CompileBuffer ->  pbBuffer == NULL");
    if (length == 0) Assertion("CLuaScript::CompileBuffer -> szLen == 0");
    if (!MachineOk() || !buffer) return false;
    // The global this holds the object's table only while the chunk runs; the guard's destructor
    // restores the earlier value after RunChunkBuffer returns.
    CLuaThis self(vm_, thisRef_);
    return vm_.RunChunkBuffer(buffer, length);
}

bool CLuaScript::CompileFile(const char* fileName) {
    if (!fileName) Assertion("CLuaScript::CompileFile -> strFilename == NULL");
    if (!MachineOk() || !fileName) return false;
    CLuaThis self(vm_, thisRef_);
    return vm_.RunChunkFile(fileName);
}

int CLuaScript::RegisterFunction(const char* name) {
    if (!name) Assertion("CLuaScript::RegisterFunction -> strFuncName == NULL");
    if (!MachineOk() || !name) return -1;
    // Indices start at 1 and grow by one per successful registration. Registering a name again
    // replaces its closure under a new index, so methodCount_ counts registrations, not names.
    const int index = methodCount_ + 1;
    const bool stored = vm_.Protect(0, [&](lua_State* L) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, thisRef_);
        lua_pushstring(L, name);
        lua_pushnumber(L, index);
        lua_pushcclosure(L, LuaCallback, 1);
        lua_settable(L, -3);
        return 0;
    });
    // A failed store leaves methodCount_ unchanged, so the index is not used up.
    if (!stored) return -1;
    methodCount_ = index;
    return index;
}

bool CLuaScript::SelectScriptFunction(const char* name) {
    if (!name) Assertion("CLuaScript::SelectScriptFunction -> strFuncName == NULL");
    if (!MachineOk() || !name) return false;
    // Protect keeps both pushed values. After the insert the function lies below the table, which
    // becomes its first argument.
    const bool found = vm_.Protect(2, [&](lua_State* L) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, thisRef_);
        lua_pushstring(L, name);
        lua_rawget(L, -2);
        lua_insert(L, -2); // the function, then the table as its first argument
        return 2;
    });
    if (!found) return false;
    lua_State* L = vm_.GetState();
    // A missing name gives nil, which also stays on the stack, so both values must be popped here
    // before returning false.
    if (lua_type(L, -2) != LUA_TFUNCTION) {
        lua_pop(L, 2);
        return false;
    }
    // Counting starts again, so CallSelected sees only the parameters added after this select.
    argCount_ = 0;
    selected_ = name;
    return true;
}

bool CLuaScript::ScriptHasFunction(const char* name) {
    if (!name) Assertion("CLuaScript::ScriptHasFunction -> strScriptName == NULL");
    if (!MachineOk() || !name) return false;
    bool found = false;
    vm_.Protect(0, [&](lua_State* L) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, thisRef_);
        lua_pushstring(L, name);
        lua_rawget(L, -2);
        found = lua_type(L, -1) == LUA_TFUNCTION;
        return 0;
    });
    return found;
}

void CLuaScript::AddParam(const char* text) {
    if (!text) Assertion("CLuaScript::AddParam -> string == NULL");
    if (!MachineOk() || !text) return;
    if (vm_.Protect(1, [text](lua_State* L) {
            lua_pushstring(L, text);
            return 1;
        }))
        ++argCount_;
}

void CLuaScript::AddParam(int32_t value) {
    // No protected call is used here: lua_checkstack has reserved the slot, and the value is
    // pushed directly.
    if (!MachineOk() || !lua_checkstack(vm_.GetState(), 1)) return;
    lua_pushinteger(vm_.GetState(), value);
    ++argCount_;
}

// A float is widened and pushed as a Lua float, never as an integer.
void CLuaScript::AddParam(float value) { AddParam(static_cast<double>(value)); }

void CLuaScript::AddParam(double value) {
    if (!MachineOk() || !lua_checkstack(vm_.GetState(), 1)) return;
    lua_pushnumber(vm_.GetState(), value);
    ++argCount_;
}

bool CLuaScript::CallSelected(int nResults) {
    if (!MachineOk()) return false;
    // The object's table pushed by the select is the extra argument.
    lua_State* L = vm_.GetState();
    // Example: with top 3 before the select, the function sits at 4 and the table at 5. Two params
    // give top 7 and argCount_ 2, so below = 7 - 2 - 2 = 3 and the call takes 3 arguments.
    const int below = lua_gettop(L) - argCount_ - 2;
    // On failure CallFunctionOnStack has already reset the top to the same level as below.
    if (!vm_.CallFunctionOnStack(argCount_ + 1, nResults)) return false;
    // OnScriptReturns is skipped for 0 results and for LUA_MULTRET, which is negative.
    if (nResults > 0) OnScriptReturns(vm_, selected_.c_str());
    // The results go, however many came: the stack ends as the select found it.
    lua_settop(L, below);
    return true;
}

int LuaCallback(lua_State* L) {
    // Only a live object of this machine, called with its own table: a
    // table kept past the object's end, or a copy of its element [0] in
    // another table, must never reach freed memory.
    CLuaVirtualMachine* vm = CLuaVirtualMachine::FromState(L);
    CLuaScript* object = nullptr;
    // The first argument must be a table whose [0] is a light userdata that the machine still
    // lists as live.
    if (vm && lua_type(L, 1) == LUA_TTABLE) {
        lua_rawgeti(L, 1, 0);
        if (lua_type(L, -1) == LUA_TLIGHTUSERDATA) object = vm->LiveObject(lua_touserdata(L, -1));
        lua_pop(L, 1);
        if (object) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, object->ThisRef());
            // Comparing with the registry's table by identity rejects a copy of [0] placed in some
            // other table.
            if (!lua_rawequal(L, -1, 1)) object = nullptr;
            lua_pop(L, 1);
        }
    }
    int index = 0;
    if (object) {
        const lua_Number raw = lua_tonumber(L, lua_upvalueindex(1));
        // The upvalue is the index given by RegisterFunction. A value outside 1 to INT32_MAX
        // leaves index 0, which the range test below rejects.
        if (raw >= 1 && raw <= INT32_MAX) index = static_cast<int>(raw);
        if (index > object->methods()) Assertion("!(iMethodIdx > pThis->methods ())");
        if (index < 1 || index > object->methods()) object = nullptr;
    }
    if (!object) {
        lua_pushstring(L, kCallFailed);
        return lua_error(L);
    }
    // The object's table is dropped, so OnScriptCall finds its own arguments from index 1.
    lua_remove(L, 1);
    int results = 0;
    bool failed = false;
    std::string why;
    try {
        results = object->OnScriptCall(*vm, index);
    } catch (const std::exception& e) {
        // A native failure becomes the script's error, not an unwind
        // through the interpreter.
        failed = true;
        // The text is copied out of the exception, so the message pushed below does not depend on
        // the caught object.
        why = e.what();
    }
    if (failed) {
        lua_pushstring(L, why.c_str());
        return lua_error(L);
    }
    const int top = lua_gettop(L);
    // The count is clamped to the stack: a negative count gives 0, and 3 claimed with only 2
    // values on the stack returns 2.
    if (results < 0) results = 0;
    if (results > top) results = top;
    return results;
}

CLuaThis::CLuaThis(CLuaVirtualMachine& vm, int thisRef) : vm_(&vm) {
    if (!vm.Ok()) return;
    vm.Protect(0, [&](lua_State* L) {
        lua_getglobal(L, "this");
        // A failed protected call leaves oldRef_ at 0, which the destructor treats like no
        // previous value.
        oldRef_ = luaL_ref(L, LUA_REGISTRYINDEX); // LUA_REFNIL for no previous value
        lua_rawgeti(L, LUA_REGISTRYINDEX, thisRef);
        lua_setglobal(L, "this");
        return 0;
    });
}

CLuaThis::~CLuaThis() {
    // When there is no saved reference the global keeps the object's table. Otherwise the saved
    // value is put back and its registry reference freed.
    if (oldRef_ <= 0 || !vm_->Ok()) return;
    const int ref = oldRef_;
    vm_->Protect(0, [ref](lua_State* L) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
        lua_setglobal(L, "this");
        return 0;
    });
}

bool LoadScriptResource(uint16_t id, std::string& text) {
    const ScriptResource* resource = FindScriptResource(kScriptResourceType, id);
    if (!resource) return false;
    try {
        // The copy is built in a local first, so a failed allocation leaves text as it was.
        std::string bytes(resource->data, resource->size);
        text = std::move(bytes);
        return true;
    } catch (const std::bad_alloc& e) {
        // Only an allocation failure shows a message box; both failure paths set the host's last
        // error and return false.
        axHostMessageBox(e.what(), "nwSDKDLL", 0);
        axHostSetLastError(kFunctionFailed);
    } catch (...) {
        axHostSetLastError(kFunctionFailed);
    }
    return false;
}

} // namespace nwsdk
