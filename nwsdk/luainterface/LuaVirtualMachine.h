#pragma once
// The script machine: one Lua state holding only what a settings script
// needs, the debugger that prints its hooks and errors, and a stack guard.
// Lua is the C++ build, so its headers are included without extern "C".
#include <lauxlib.h>
#include <lua.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <unordered_set>

namespace nwsdk {

class CLuaDebugger;
class CLuaScript;

class CLuaVirtualMachine {
public:
    CLuaVirtualMachine();
    virtual ~CLuaVirtualMachine();
    CLuaVirtualMachine(const CLuaVirtualMachine&) = delete;
    CLuaVirtualMachine& operator=(const CLuaVirtualMachine&) = delete;

    // A running machine is stopped first. allocator null: Lua's own.
    bool StartMachine(lua_Alloc allocator = nullptr, void* allocatorData = nullptr);
    bool StopMachine();
    virtual bool Ok() const { return running_; }

    lua_State* GetState() const { return state_; }
    void SetDebugger(CLuaDebugger* debugger) { debugger_ = debugger; }
    CLuaDebugger* GetDebugger() const { return debugger_; }

    // Load (text only) and run; an error is shown by the debugger. Either
    // way the stack top ends where it was: results and error value dropped.
    bool RunChunkFile(const char* fileName);
    bool RunChunkBuffer(const char* buffer, size_t length, const char* chunkName = nullptr);
    // Calls the function below the nArgs values on top of the stack, which
    // leaves nResults results in their place; a failed call leaves nothing
    // (its error value shown by the debugger, then popped).
    bool CallFunctionOnStack(int nArgs, int nResults = 0);

    // Counts starts, so a script object can tell the state it was made on.
    uint64_t Generation() const { return generation_; }

    // Runs body(state) in protected mode; it returns how many values it
    // pushed, nResults of which stay on the stack. A Lua error is shown by
    // the debugger, popped, and gives false with the stack as it was.
    template <class F>
    bool Protect(int nResults, F&& body) {
        using Body = std::remove_reference_t<F>;
        return RunProtected(nResults, [](lua_State* L, void* ctx) { return (*static_cast<Body*>(ctx))(L); },
                            &body);
    }

    // The live script objects: only these may be called from Lua.
    void AttachObject(CLuaScript* object) { live_.insert(object); }
    void DetachObject(CLuaScript* object) { live_.erase(object); }
    CLuaScript* LiveObject(const void* address) const;

    // The machine that owns a state, or null.
    static CLuaVirtualMachine* FromState(lua_State* L);

private:
    bool RunProtected(int nResults, int (*run)(lua_State*, void*), void* ctx);
    bool RunLoaded(int top, int loadStatus);
    void ReportError(int code);

    lua_State* state_ = nullptr;
    bool running_ = false;
    CLuaDebugger* debugger_ = nullptr;
    uint64_t generation_ = 0;
    std::unordered_set<const void*> live_;
};

class CLuaDebugger {
public:
    explicit CLuaDebugger(CLuaVirtualMachine& vm);
    virtual ~CLuaDebugger();
    CLuaDebugger(const CLuaDebugger&) = delete;
    CLuaDebugger& operator=(const CLuaDebugger&) = delete;

    // LUA_MASKCALL, LUA_MASKRET, LUA_MASKLINE, LUA_MASKCOUNT; 0 turns hooking off.
    void SetHookMask(int mask);
    // The error's kind and the value on top of the stack, on standard output.
    void ShowError(int code);

private:
    int count_ = 10;
    CLuaVirtualMachine* vm_;
};

// Puts the stack top back where it was when the guard was made. An error
// raised through the guard from inside a running call keeps its value on
// top, where Lua reads it; Lua then resets that call's stack.
class CLuaRestoreStack {
public:
    explicit CLuaRestoreStack(CLuaVirtualMachine& vm);
    ~CLuaRestoreStack();
    CLuaRestoreStack(const CLuaRestoreStack&) = delete;
    CLuaRestoreStack& operator=(const CLuaRestoreStack&) = delete;

private:
    CLuaVirtualMachine* vm_;
    int unwinding_; // exceptions in flight at construction
    lua_State* state_ = nullptr;
    int top_ = 0;
};

} // namespace nwsdk
