#include "LuaVirtualMachine.h"

#include "AxioraHost.h"

#include <lualib.h>

#include <cstdio>
#include <cstring>
#include <exception>

namespace nwsdk {

namespace {

// Never reached: every call that can raise runs protected.
int DoNothingPanic(lua_State*) { return 0; }

// "trace": takes a text from the script and writes nothing.
int Trace(lua_State* L) {
    if (!lua_isstring(L, 1)) axHostDebugOutput("lua_isstring (lua,1)\n");
    const char* text = lua_tostring(L, 1);
    (void)text;
    lua_Debug ar;
    if (lua_getstack(L, 1, &ar)) lua_getinfo(L, "Snl", &ar);
    return 0;
}

// Only the libraries a settings script needs: nothing that reaches files,
// programs, native code or the interpreter's insides.
int OpenLibraries(lua_State* L) {
    static const luaL_Reg libraries[] = {
        {LUA_GNAME, luaopen_base},
        {LUA_TABLIBNAME, luaopen_table},
        {LUA_STRLIBNAME, luaopen_string},
        {LUA_MATHLIBNAME, luaopen_math},
    };
    for (const luaL_Reg& lib : libraries) {
        luaL_requiref(L, lib.name, lib.func, 1);
        lua_pop(L, 1);
    }
    for (const char* loader : {"dofile", "loadfile", "load"}) {
        lua_pushnil(L);
        lua_setglobal(L, loader);
    }
    lua_getglobal(L, LUA_STRLIBNAME);
    lua_pushnil(L);
    lua_setfield(L, -2, "dump");
    lua_pop(L, 1);
    lua_pushcfunction(L, Trace);
    lua_setglobal(L, "trace");
    return 0;
}

const char* TextOrNull(const char* text) { return text ? text : "(null)"; }

struct ProtectedBody {
    int (*run)(lua_State*, void*);
    void* ctx;
};

int RunProtectedBody(lua_State* L) {
    auto* body = static_cast<ProtectedBody*>(lua_touserdata(L, 1));
    lua_remove(L, 1);
    return body->run(L, body->ctx);
}

void Hook(lua_State* L, lua_Debug* ar) {
    switch (ar->event) {
    case LUA_HOOKCALL: {
        std::fputs("---- Call Stack ----\n", stdout);
        lua_Debug level;
        for (int i = 0; lua_getstack(L, i, &level); ++i) {
            lua_getinfo(L, "Snlu", &level);
            std::printf("%d %s %s %d @%d %s\n", i, TextOrNull(level.namewhat), TextOrNull(level.name),
                        static_cast<int>(level.nups), level.linedefined, level.short_src);
        }
        break;
    }
    case LUA_HOOKLINE:
    case LUA_HOOKCOUNT: {
        lua_Debug here;
        if (lua_getstack(L, 0, &here) && lua_getinfo(L, "Sl", &here))
            std::printf("exe %s on line %d\n", here.short_src, here.currentline);
        break;
    }
    default: // returns and tail calls
        break;
    }
}

} // namespace

CLuaVirtualMachine::CLuaVirtualMachine() = default;

CLuaVirtualMachine::~CLuaVirtualMachine() {
    if (state_) lua_close(state_);
}

bool CLuaVirtualMachine::StartMachine(lua_Alloc allocator, void* allocatorData) {
    if (running_) StopMachine();
    lua_State* L = allocator ? lua_newstate(allocator, allocatorData) : luaL_newstate();
    if (!L) return false;
    state_ = L;
    running_ = true;
    ++generation_;
    *static_cast<CLuaVirtualMachine**>(lua_getextraspace(L)) = this;
    lua_atpanic(L, DoNothingPanic);
    if (!Protect(0, [](lua_State* S) { return OpenLibraries(S); })) {
        StopMachine();
        return false;
    }
    return true;
}

bool CLuaVirtualMachine::StopMachine() {
    if (state_) lua_close(state_);
    state_ = nullptr;
    running_ = false;
    live_.clear();
    return true;
}

CLuaVirtualMachine* CLuaVirtualMachine::FromState(lua_State* L) {
    return L ? *static_cast<CLuaVirtualMachine**>(lua_getextraspace(L)) : nullptr;
}

CLuaScript* CLuaVirtualMachine::LiveObject(const void* address) const {
    // Compared as an address only: a dead object is never touched.
    auto it = live_.find(address);
    return it == live_.end() ? nullptr : static_cast<CLuaScript*>(const_cast<void*>(*it));
}

void CLuaVirtualMachine::ReportError(int code) {
    if (debugger_) debugger_->ShowError(code);
}

bool CLuaVirtualMachine::RunProtected(int nResults, int (*run)(lua_State*, void*), void* ctx) {
    lua_State* L = state_;
    if (!L || nResults < 0 || !lua_checkstack(L, nResults + 2)) return false;
    // The binding's own steps are not the script's: no hook texts for them.
    const lua_Hook hook = lua_gethook(L);
    const int mask = lua_gethookmask(L);
    const int count = lua_gethookcount(L);
    lua_sethook(L, nullptr, 0, 0);
    ProtectedBody body{run, ctx};
    lua_pushcfunction(L, RunProtectedBody);
    lua_pushlightuserdata(L, &body);
    const int code = lua_pcall(L, 1, nResults, 0);
    lua_sethook(L, hook, mask, count);
    if (code != LUA_OK) {
        ReportError(code);
        lua_pop(L, 1);
        return false;
    }
    return true;
}

bool CLuaVirtualMachine::RunLoaded(int top, int loadStatus) {
    lua_State* L = state_;
    int code = loadStatus;
    if (code == LUA_OK) code = lua_pcall(L, 0, LUA_MULTRET, 0);
    if (code != LUA_OK) ReportError(code);
    // Neither the chunk's results nor its error value are anyone's to take:
    // left behind, every run would grow the stack.
    lua_settop(L, top);
    return code == LUA_OK;
}

bool CLuaVirtualMachine::RunChunkFile(const char* fileName) {
    // A null name would make Lua read standard input.
    if (!state_ || !fileName || !lua_checkstack(state_, LUA_MINSTACK)) return false;
    const int top = lua_gettop(state_);
    return RunLoaded(top, luaL_loadfilex(state_, fileName, "t"));
}

bool CLuaVirtualMachine::RunChunkBuffer(const char* buffer, size_t length, const char* chunkName) {
    if (!state_ || !buffer || !lua_checkstack(state_, LUA_MINSTACK)) return false;
    const int top = lua_gettop(state_);
    return RunLoaded(top, luaL_loadbufferx(state_, buffer, length, chunkName ? chunkName : "Temp", "t"));
}

bool CLuaVirtualMachine::CallFunctionOnStack(int nArgs, int nResults) {
    lua_State* L = state_;
    if (!L || nArgs < 0 || nResults < LUA_MULTRET || lua_gettop(L) < nArgs + 1) return false;
    if (lua_type(L, -(nArgs + 1)) != LUA_TFUNCTION) return false;
    if (!lua_checkstack(L, nResults > LUA_MINSTACK ? nResults : LUA_MINSTACK)) return false;
    const int below = lua_gettop(L) - nArgs - 1;
    const int code = lua_pcall(L, nArgs, nResults, 0);
    if (code == LUA_OK) return true;
    ReportError(code);
    lua_settop(L, below); // the error value, once shown
    return false;
}

CLuaDebugger::CLuaDebugger(CLuaVirtualMachine& vm) : vm_(&vm) {
    if (vm.Ok()) {
        vm.SetDebugger(this);
        lua_sethook(vm.GetState(), Hook, 0, count_);
    }
}

CLuaDebugger::~CLuaDebugger() {
    // Only the attached debugger turns hooking off; the machine must not
    // report to a debugger that is gone.
    if (vm_->GetDebugger() != this) return;
    if (vm_->Ok()) lua_sethook(vm_->GetState(), Hook, 0, count_);
    vm_->SetDebugger(nullptr);
}

void CLuaDebugger::SetHookMask(int mask) {
    if (vm_->Ok()) lua_sethook(vm_->GetState(), Hook, mask, count_);
}

void CLuaDebugger::ShowError(int code) {
    switch (code) {
    case LUA_ERRRUN: std::fputs("LUA_ERRRUN\n", stdout); break;
    case LUA_ERRMEM: std::fputs("LUA_ERRMEM\n", stdout); break;
    case LUA_ERRERR: std::fputs("LUA_ERRERR\n", stdout); break;
    default: break;
    }
    // The error value is read where it lies: a number is formatted here
    // rather than converted in place, which could itself run out of memory.
    lua_State* L = vm_->GetState();
    char number[64];
    const char* text = nullptr;
    if (L && lua_gettop(L) > 0) {
        if (lua_type(L, -1) == LUA_TSTRING) {
            text = lua_tostring(L, -1);
        } else if (lua_isinteger(L, -1)) {
            std::snprintf(number, sizeof number, LUA_INTEGER_FMT, static_cast<LUAI_UACINT>(lua_tointeger(L, -1)));
            text = number;
        } else if (lua_type(L, -1) == LUA_TNUMBER) {
            std::snprintf(number, sizeof number, LUA_NUMBER_FMT, static_cast<LUAI_UACNUMBER>(lua_tonumber(L, -1)));
            if (!std::strpbrk(number, ".eEin")) std::strcat(number, ".0");
            text = number;
        }
    }
    std::printf("Error: %s\n", TextOrNull(text));
}

CLuaRestoreStack::CLuaRestoreStack(CLuaVirtualMachine& vm)
    : vm_(&vm), unwinding_(std::uncaught_exceptions()) {
    if (vm.Ok()) {
        state_ = vm.GetState();
        top_ = lua_gettop(state_);
    }
}

CLuaRestoreStack::~CLuaRestoreStack() {
    if (!state_ || vm_->GetState() != state_) return;
    lua_Debug running;
    if (std::uncaught_exceptions() > unwinding_ && lua_getstack(state_, 0, &running)) {
        // An error leaving a running call: Lua takes the top value as the
        // error and drops the call's stack itself. Only that value is kept,
        // just above the mark; a stack already below the mark is left alone.
        const int top = lua_gettop(state_);
        if (top > top_) {
            lua_copy(state_, top, top_ + 1);
            lua_settop(state_, top_ + 1);
        }
        return;
    }
    lua_settop(state_, top_);
}

} // namespace nwsdk
