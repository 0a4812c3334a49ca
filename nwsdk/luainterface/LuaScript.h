#pragma once
// Script objects: a native object whose methods a Lua script can call
// through the object's table, and whose script functions the library can
// select and call. The table is the global `this` while the object compiles.
#include "LuaVirtualMachine.h"

#include <cstdint>
#include <string>

namespace nwsdk {

class CLuaScript {
public:
    explicit CLuaScript(CLuaVirtualMachine& vm);
    virtual ~CLuaScript();
    CLuaScript(const CLuaScript&) = delete;
    CLuaScript& operator=(const CLuaScript&) = delete;

    // A registered method called from Lua; its arguments (after the
    // object's table) are on the stack. Returns how many results it pushed.
    virtual int OnScriptCall(CLuaVirtualMachine& vm, int methodIndex) = 0;
    // The results of CallSelected are on top of the stack.
    virtual void OnScriptReturns(CLuaVirtualMachine& vm, const char* functionName) = 0;

    bool CompileBuffer(const char* buffer, size_t length);
    bool CompileFile(const char* fileName);
    // The new method's index, from 1; -1 when the machine does not run.
    int RegisterFunction(const char* name);

    // Leaves the function and the object's table on the stack.
    bool SelectScriptFunction(const char* name);
    bool ScriptHasFunction(const char* name);
    void AddParam(const char* text);
    void AddParam(int32_t value);
    void AddParam(float value);
    void AddParam(double value);
    bool CallSelected(int nResults);

    int methods() const { return methodCount_; }
    CLuaVirtualMachine& GetMachine() { return vm_; }
    // Registry reference of the object's table.
    int ThisRef() const { return thisRef_; }

private:
    // The machine runs, on the state this object was made on.
    bool Alive() const;
    // The same, with the assertion text when it does not.
    bool MachineOk() const;

    int methodCount_ = 0;
    CLuaVirtualMachine& vm_;
    int thisRef_ = 0;
    int argCount_ = 0;
    std::string selected_;
    uint64_t generation_ = 0;
};

// Makes an object's table the global `this` for its lifetime, and puts the
// previous value back (a nil before stays the object's table).
class CLuaThis {
public:
    CLuaThis(CLuaVirtualMachine& vm, int thisRef);
    ~CLuaThis();
    CLuaThis(const CLuaThis&) = delete;
    CLuaThis& operator=(const CLuaThis&) = delete;

private:
    int oldRef_ = 0;
    CLuaVirtualMachine* vm_;
};

// The native function behind every registered method.
int LuaCallback(lua_State* L);

// Resource type and id of the embedded settings script.
constexpr uint16_t kScriptResourceType = 23; // HTML
constexpr uint16_t kSettingsScriptId = 103;

// The text of an embedded script resource; false leaves text unchanged.
bool LoadScriptResource(uint16_t id, std::string& text);

} // namespace nwsdk
