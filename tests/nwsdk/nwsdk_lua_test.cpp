// The script binding: the machine and its libraries, script objects and the
// calls both ways, the debugger's texts, the guards and the embedded
// settings script.
#include "LuaScript.h"
#include "LuaVirtualMachine.h"

#include "AxioraHost.h"
#include "TempDirs.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace nwsdk;

namespace {

// Records every method call with its arguments as text, and every return.
class RecordingScript : public CLuaScript {
public:
    using CLuaScript::CLuaScript;

    // One call as OnScriptCall saw it: the method index and each stack value rendered as text.
    struct Call {
        int index;
        std::vector<std::string> args;
    };
    std::vector<Call> calls;
    std::vector<std::string> returned;  // selected name
    std::vector<std::string> topResult; // the top result as text at the return

    // luaL_tolstring pushes the text it makes, so each one is popped at once and the stack ends as
    // it began. Returning 0 gives the script no results.
    int OnScriptCall(CLuaVirtualMachine& vm, int methodIndex) override {
        lua_State* L = vm.GetState();
        Call call{methodIndex, {}};
        for (int i = 1; i <= lua_gettop(L); ++i) {
            call.args.push_back(luaL_tolstring(L, i, nullptr));
            lua_pop(L, 1);
        }
        calls.push_back(call);
        return 0;
    }
    // A null name is kept as "(null)". The top value is read with lua_tostring, so anything but a
    // string or number is kept as "(null)" too.
    void OnScriptReturns(CLuaVirtualMachine& vm, const char* functionName) override {
        returned.push_back(functionName ? functionName : "(null)");
        const char* top = lua_tostring(vm.GetState(), -1);
        topResult.push_back(top ? top : "(null)");
    }
};

// The object the embedded settings script expects: it keeps the two values.
class SettingsScript : public CLuaScript {
public:
    // Registration numbers from 1, so the first name gets method 1 and the second gets method 2,
    // as the embedded-script test checks.
    explicit SettingsScript(CLuaVirtualMachine& vm) : CLuaScript(vm) {
        blockingMethod = RegisterFunction("SetGlobalBlocking");
        waitMethod = RegisterFunction("SetGlobalResponseWait");
    }
    int blockingMethod = 0, waitMethod = 0;
    std::vector<std::pair<int, lua_Integer>> calls;

    int OnScriptCall(CLuaVirtualMachine& vm, int methodIndex) override {
        // The script passes the table first and the value last, so index -1 is the value.
        // lua_tointeger gives 0 for anything that is not a number.
        calls.emplace_back(methodIndex, lua_tointeger(vm.GetState(), -1));
        return 0;
    }
    void OnScriptReturns(CLuaVirtualMachine&, const char*) override {}
};

// The debug callback is a captureless lambda given a null user pointer, so it finds the fixture's
// vector through this global. SetUp points it at the vector, and TearDown switches capture off
// before clearing it.
std::vector<std::string>* g_debug = nullptr;

class LuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_debug = &debug;
        axHostSetDebugCapture([](void*, const char* t) { g_debug->push_back(t); }, nullptr);
        // Every fixture test starts on a running machine.
        ASSERT_TRUE(vm.StartMachine());
    }
    void TearDown() override {
        axHostSetDebugCapture(nullptr, nullptr);
        g_debug = nullptr;
    }

    lua_State* L() { return vm.GetState(); }
    bool Run(const std::string& chunk) { return vm.RunChunkBuffer(chunk.data(), chunk.size()); }
    bool Compile(CLuaScript& object, const std::string& chunk) {
        return object.CompileBuffer(chunk.data(), chunk.size());
    }
    // luaL_tolstring pushes its text above the global, so two values are popped.
    std::string Global(const char* name) {
        lua_getglobal(L(), name);
        std::string text = luaL_tolstring(L(), -1, nullptr);
        lua_pop(L(), 2);
        return text;
    }
    bool DebugHas(const std::string& text) const {
        for (const std::string& line : debug)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // The debugger writes its messages to stdout, so tests capture them and compare them as text.
    static std::string Stdout(const std::function<void()>& body) {
        testing::internal::CaptureStdout();
        body();
        return testing::internal::GetCapturedStdout();
    }

    std::vector<std::string> debug;
    CLuaVirtualMachine vm;
};

// Method indices count from 1 in order of registration, and methods() gives their number. After
// StopMachine, registration returns -1 and logs "VM Not OK".
TEST_F(LuaTest, RegisterFunctionNumbersFromOneAndNeedsARunningMachine) {
    RecordingScript object(vm);
    EXPECT_EQ(object.RegisterFunction("One"), 1);
    EXPECT_EQ(object.RegisterFunction("Two"), 2);
    EXPECT_EQ(object.RegisterFunction("Three"), 3);
    EXPECT_EQ(object.methods(), 3);
    EXPECT_TRUE(debug.empty());

    vm.StopMachine();
    EXPECT_EQ(object.RegisterFunction("Four"), -1);
    EXPECT_TRUE(DebugHas("VM Not OK"));

    // A restarted machine is a new state: the old object stays out of it.
    ASSERT_TRUE(vm.StartMachine());
    // The object's table was made in the stopped state, so even on the restarted machine
    // registration fails and none of its earlier names is found. An object on a machine that was
    // never started fails the same way.
    EXPECT_EQ(object.RegisterFunction("Four"), -1);
    EXPECT_FALSE(object.ScriptHasFunction("One"));
    CLuaVirtualMachine never;
    RecordingScript orphan(never);
    EXPECT_EQ(orphan.RegisterFunction("One"), -1);
}

// The resource holds exactly the eleven lines below, joined by CRLF with no line end after the
// last and no NUL. Any other id returns false and leaves the output string as it was.
TEST(ScriptResource, TheSettingsScriptIsItsExact299Bytes) {
    std::string text = "unchanged";
    ASSERT_TRUE(LoadScriptResource(kSettingsScriptId, text));
    ASSERT_EQ(text.size(), 299u);
    // Two dashes, a space and 77 hashes make 80 characters.
    const std::string separator = "-- " + std::string(77, '#');
    const std::vector<std::string> lines = {"--[[", "", "--]]", "", separator, "-- Global Blocking", "",
                                            "   this.SetGlobalBlocking(this, 0); -- FALSE",
                                            "   this.SetGlobalResponseWait(this, 10000); -- ms", "", separator};
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) joined += (i ? "\r\n" : "") + lines[i];
    EXPECT_EQ(text, joined);
    EXPECT_EQ(text.find('\0'), std::string::npos);

    std::string other = "unchanged";
    for (uint16_t id : {0, 102, 104, 0xFFFF}) {
        EXPECT_FALSE(LoadScriptResource(id, other)) << id;
        EXPECT_EQ(other, "unchanged");
    }
}

TEST_F(LuaTest, TheEmbeddedScriptSetsBlockingOffAndTheResponseWait) {
    std::string script;
    ASSERT_TRUE(LoadScriptResource(kSettingsScriptId, script));
    SettingsScript settings(vm);
    EXPECT_EQ(settings.blockingMethod, 1);
    EXPECT_EQ(settings.waitMethod, 2);
    // Compiling runs the script at once, so its two calls arrive in order: 0 to method 1, then
    // 10000 to method 2. The stack top is left where it was.
    const int top = lua_gettop(L());
    ASSERT_TRUE(Compile(settings, script));
    EXPECT_EQ(lua_gettop(L()), top);
    ASSERT_EQ(settings.calls.size(), 2u);
    EXPECT_EQ(settings.calls[0], std::make_pair(1, lua_Integer{0}));
    EXPECT_EQ(settings.calls[1], std::make_pair(2, lua_Integer{10000}));
}

TEST_F(LuaTest, ScriptCallsReachTheObjectWithTheirOwnArguments) {
    RecordingScript object(vm);
    ASSERT_EQ(object.RegisterFunction("Ping"), 1);
    ASSERT_EQ(object.RegisterFunction("Pong"), 2);
    // this.Pong(this, ...) and this:Ping() both pass the table first. The recorded arguments are
    // expected to lack it, so OnScriptCall sees only the script's own values.
    ASSERT_TRUE(Compile(object, "this.Pong(this, 21, 2.5, 'x'); this:Ping()"));
    ASSERT_EQ(object.calls.size(), 2u);
    EXPECT_EQ(object.calls[0].index, 2);
    EXPECT_EQ(object.calls[0].args, (std::vector<std::string>{"21", "2.5", "x"}));
    EXPECT_EQ(object.calls[1].index, 1);
    EXPECT_TRUE(object.calls[1].args.empty());
}

// A gone object, a copied element [0], a method of another object and a
// call without the table all end in the callback's error, never in the object.
TEST_F(LuaTest, CallsIntoAGoneOrForeignObjectRaiseTheCallbackError) {
    // keep is compiled by the first object and call by the second. indexAssertion says whether the
    // method-index assertion text must appear among the debug lines.
    struct Case {
        const char* name;
        const char* keep; // compiled by the first object
        bool destroyFirst;
        const char* call; // compiled by the second object
        bool indexAssertion;
    };
    const Case cases[] = {
        {"kept table", "kept = this", true, "kept.Ping(kept)", false},
        {"copy after the end", "copy = { [0] = this[0] }; ping = this.Ping", true, "ping(copy)", false},
        {"copy of a live object", "copy = { [0] = this[0] }; ping = this.Ping", false, "ping(copy)", false},
        {"no table", "", false, "this.Ping(5)", false},
        {"index beyond the object", "pong = this.Pong", false, "pong(this)", true},
    };
    // Each case gets its own debugger, since the expected output is what the debugger prints for
    // the failed run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(vm.StartMachine());
        debug.clear();
        CLuaDebugger debugger(vm);
        auto first = std::make_unique<RecordingScript>(vm);
        first->RegisterFunction("Ping");
        first->RegisterFunction("Pong");
        // An empty keep compiles a comment instead, because an empty buffer would log the szLen ==
        // 0 assertion.
        ASSERT_TRUE(Compile(*first, c.keep[0] ? c.keep : "-- nothing"));
        // Destroying the first object here leaves its table, and copies of its [0] element,
        // reachable from globals after the object is gone.
        if (c.destroyFirst) first.reset();
        RecordingScript second(vm);
        second.RegisterFunction("Ping");
        const int top = lua_gettop(L());
        bool compiled = true;
        const std::string out = Stdout([&] { compiled = Compile(second, c.call); });
        EXPECT_FALSE(compiled);
        // Every cause is expected to end in the same LuaCallback text, printed as a run-time
        // error.
        EXPECT_EQ(out, "LUA_ERRRUN\nError: LuaCallback -> Failed to call the class function\n");
        EXPECT_EQ(lua_gettop(L()), top); // the error value shown, then dropped
        EXPECT_TRUE(second.calls.empty());
        if (first) {
            EXPECT_TRUE(first->calls.empty());
        }
        // Only the last case trips the index assertion. pong is the first object's method 2, but
        // the table passed belongs to the second object, which registered only Ping and so has one
        // method.
        EXPECT_EQ(DebugHas("!(iMethodIdx > pThis->methods ())"), c.indexAssertion);
    }
}

TEST_F(LuaTest, ShowErrorNamesTheKindByNameAndPrintsTheValue) {
    CLuaDebugger debugger(vm);
    struct Case {
        const char* chunk;
        const char* out;
    };
    // A syntax error prints no name line, while a run-time error is named LUA_ERRRUN. Chunks run
    // from a buffer are named "Temp". A number prints as its text and a table as "(null)".
    const Case cases[] = {
        {"x = = 1", "Error: [string \"Temp\"]:1: unexpected symbol near '='\n"},
        {"error('boom')", "LUA_ERRRUN\nError: [string \"Temp\"]:1: boom\n"},
        {"error({})", "LUA_ERRRUN\nError: (null)\n"},
        {"error(42)", "LUA_ERRRUN\nError: 42\n"},
        {"error(2.5)", "LUA_ERRRUN\nError: 2.5\n"},
        {"local t = nil; t.x = 1", "LUA_ERRRUN\nError: [string \"Temp\"]:1: attempt to index a nil value (local 't')\n"},
    };
    for (const Case& c : cases) {
        const int top = lua_gettop(L());
        bool ran = true;
        EXPECT_EQ(Stdout([&] { ran = Run(c.chunk); }), c.out) << c.chunk;
        EXPECT_FALSE(ran);
        // After each failed run the error value is shown and dropped, so the top is back where it
        // was.
        EXPECT_EQ(lua_gettop(L()), top);
    }
    // Codes by name; any other code (syntax, a file, a yield) only the value.
    lua_pushstring(L(), "why");
    // ShowError prints the value on top and leaves it there, so the one pushed value serves all
    // four calls and is popped afterwards.
    EXPECT_EQ(Stdout([&] { debugger.ShowError(LUA_ERRERR); }), "LUA_ERRERR\nError: why\n");
    EXPECT_EQ(Stdout([&] { debugger.ShowError(LUA_ERRSYNTAX); }), "Error: why\n");
    EXPECT_EQ(Stdout([&] { debugger.ShowError(LUA_ERRFILE); }), "Error: why\n");
    EXPECT_EQ(Stdout([&] { debugger.ShowError(LUA_YIELD); }), "Error: why\n");
    lua_pop(L(), 1);
    // Without a debugger an error is silent.
    CLuaVirtualMachine quiet;
    ASSERT_TRUE(quiet.StartMachine());
    bool ran = true;
    EXPECT_EQ(Stdout([&] { ran = quiet.RunChunkBuffer("error('x')", 10); }), "");
    EXPECT_FALSE(ran);
}

// Refuses every growth once refuse is set, or once `grants` growths were given.
struct Budget {
    bool refuse = false;
    // -1 means no limit. A positive count is used up one growth at a time; once it reaches 0,
    // every further growth is refused.
    long grants = -1;
};

// A new size of 0 frees and returns null. A new block (ptr null) or a growth asks the budget,
// while a shrink always goes to realloc. With grants 2, the first two growths are given and the
// third returns null.
void* BudgetAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
    if (nsize == 0) {
        std::free(ptr);
        return nullptr;
    }
    auto* budget = static_cast<Budget*>(ud);
    if (ptr == nullptr || nsize > osize) {
        if (budget->refuse || budget->grants == 0) return nullptr;
        if (budget->grants > 0) --budget->grants;
    }
    return std::realloc(ptr, nsize);
}

TEST(LuaMemory, ARefusedAllocationIsReportedAsLuaErrmem) {
    Budget budget;
    CLuaVirtualMachine vm;
    ASSERT_TRUE(vm.StartMachine(BudgetAlloc, &budget));
    CLuaDebugger debugger(vm);
    RecordingScript object(vm);
    budget.refuse = true;
    bool ran = true;
    testing::internal::CaptureStdout();
    // 21 is the chunk's length. Building the table needs memory, so the run fails as LUA_ERRMEM.
    ran = vm.RunChunkBuffer("local t = { 1, 2, 3 }", 21);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "LUA_ERRMEM\nError: not enough memory\n");
    EXPECT_FALSE(ran);
    // The binding's own steps fail cleanly too.
    const int top = lua_gettop(vm.GetState());
    // Registering and pushing a new string both need memory, so with memory refused they fail but
    // still leave the stack top unchanged. Whatever they print is captured and discarded.
    testing::internal::CaptureStdout();
    EXPECT_EQ(object.RegisterFunction("Ping"), -1);
    object.AddParam("a text this state has never held");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(lua_gettop(vm.GetState()), top);
    budget.refuse = false;
    // Once memory is given again, the same name registers as method 1, so the refused attempt left
    // no count behind.
    EXPECT_EQ(object.RegisterFunction("Ping"), 1);
    // A machine short of memory anywhere while starting does not start.
    bool started = false;
    // Tries starting with 0, 1, 2, ... growths allowed. Each short start must leave Ok() false and
    // no state, until some limit below 2000 is enough to start.
    for (long grants = 0; grants < 2000 && !started; ++grants) {
        Budget limited{false, grants};
        CLuaVirtualMachine starved;
        started = starved.StartMachine(BudgetAlloc, &limited);
        EXPECT_EQ(starved.Ok(), started);
        EXPECT_EQ(starved.GetState() != nullptr, started);
    }
    EXPECT_TRUE(started);
}

TEST_F(LuaTest, ScriptsSeeOnlyTheSafeLibraries) {
    for (const char* absent : {"io", "os", "package", "require", "debug", "dofile", "loadfile", "load",
                               "string.dump", "loadstring", "coroutine"}) {
        // Each of these names must read as nil inside a script.
        const std::string chunk = std::string("assert(") + absent + " == nil)";
        EXPECT_TRUE(Run(chunk)) << absent;
    }
    EXPECT_TRUE(Run("assert(string.format('%d', 5) == '5')"));
    EXPECT_TRUE(Run("assert(table.concat({ 1, 2, 3 }, ',') == '1,2,3')"));
    EXPECT_TRUE(Run("assert(math.floor(2.5) == 2)"));
    EXPECT_TRUE(Run("assert(('x'):rep(3) == 'xxx')"));

    // A precompiled chunk is refused, from a buffer and from a file.
    lua_State* other = luaL_newstate();
    // A separate state compiles "x = 1", and lua_dump's writer appends the resulting bytecode to a
    // string.
    ASSERT_EQ(luaL_loadstring(other, "x = 1"), LUA_OK);
    std::string binary;
    lua_dump(
        other,
        [](lua_State*, const void* p, size_t n, void* ud) {
            static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
            return 0;
        },
        &binary, 0);
    lua_close(other);
    CLuaDebugger debugger(vm);
    // The buffer path refuses the bytecode, as does the file path below, and neither one ever sets
    // the global x.
    std::string out = Stdout([&] { EXPECT_FALSE(Run(binary)); });
    EXPECT_NE(out.find("attempt to load a binary chunk"), std::string::npos) << out;
    axtest::TempDirs dirs;
    const std::string file = (dirs.root() / "binary.luac").string();
    std::ofstream(file, std::ios::binary) << binary;
    out = Stdout([&] { EXPECT_FALSE(vm.RunChunkFile(file.c_str())); });
    EXPECT_NE(out.find("attempt to load a binary chunk"), std::string::npos) << out;
    EXPECT_EQ(Global("x"), "nil");
}

// ThisRef is a registry reference to the object's table. Comparing lua_topointer values tells
// which table a global holds.
TEST_F(LuaTest, CompilingShowsTheObjectAsThisAndRestoresThePreviousValue) {
    RecordingScript object(vm);
    lua_rawgeti(L(), LUA_REGISTRYINDEX, object.ThisRef());
    const void* table = lua_topointer(L(), -1);
    lua_pop(L(), 1);
    auto globalIs = [&](const char* name) {
        lua_getglobal(L(), name);
        const void* p = lua_topointer(L(), -1);
        lua_pop(L(), 1);
        return p;
    };

    // No previous `this`: it stays the object's table.
    ASSERT_TRUE(Compile(object, "seen = this"));
    EXPECT_EQ(globalIs("seen"), table);
    EXPECT_EQ(globalIs("this"), table);

    // Once a script has given `this` a value, compiling installs the object's table only while the
    // chunk runs, then puts that value back.
    ASSERT_TRUE(Run("this = { marker = 1 }; before = this"));
    const void* before = globalIs("before");
    ASSERT_TRUE(Compile(object, "seen = this; this.Defined = function(self) return 1 end"));
    EXPECT_EQ(globalIs("seen"), table);
    EXPECT_EQ(globalIs("this"), before);
    // The function assigned through `this` during the compile lands on the object's table, where
    // the object finds it.
    EXPECT_TRUE(object.ScriptHasFunction("Defined"));

    // A script that sets `this` itself still finds the previous value back.
    ASSERT_TRUE(Compile(object, "this = 5"));
    EXPECT_EQ(globalIs("this"), before);
    // And after a failing chunk.
    EXPECT_FALSE(Compile(object, "error('x')"));
    EXPECT_EQ(globalIs("this"), before);
}

TEST_F(LuaTest, SelectedScriptFunctionsAreCalledWithTheObjectFirst) {
    RecordingScript object(vm);
    ASSERT_EQ(object.RegisterFunction("Native"), 1);
    ASSERT_TRUE(Compile(object, "function this.Twice(self, x) assert(self == this); return x * 2 end\n"
                                "function this.Show(self, a, b, c, d) shown = tostring(a) .. ' ' .. "
                                "tostring(b) .. ' ' .. tostring(c) .. ' ' .. d end\n"
                                "this.NotAFunction = 1"));
    const int top = lua_gettop(L());

    // Selecting pushes the function and then the object's table, which becomes its first argument:
    // two slots.
    ASSERT_TRUE(object.SelectScriptFunction("Native"));
    EXPECT_EQ(lua_gettop(L()), top + 2);
    EXPECT_EQ(lua_type(L(), -2), LUA_TFUNCTION);
    EXPECT_EQ(lua_type(L(), -1), LUA_TTABLE);
    lua_settop(L(), top);

    // A missing name, or a value that is not a function, fails without pushing anything.
    for (const char* name : {"Missing", "NotAFunction"}) {
        EXPECT_FALSE(object.SelectScriptFunction(name)) << name;
        EXPECT_EQ(lua_gettop(L()), top);
        EXPECT_FALSE(object.ScriptHasFunction(name));
    }
    EXPECT_TRUE(object.ScriptHasFunction("Twice"));
    EXPECT_TRUE(object.ScriptHasFunction("Native"));

    // Integers stay integers; floats and doubles are numbers.
    ASSERT_TRUE(object.SelectScriptFunction("Show"));
    object.AddParam(int32_t{21});
    object.AddParam(2.5f);
    object.AddParam(0.25);
    object.AddParam("text");
    // With 0 results asked for, OnScriptReturns is not called, and nothing is left on the stack.
    ASSERT_TRUE(object.CallSelected(0));
    EXPECT_TRUE(object.returned.empty());
    EXPECT_EQ(lua_gettop(L()), top);
    EXPECT_EQ(Global("shown"), "21 2.5 0.25 text");

    ASSERT_TRUE(object.SelectScriptFunction("Twice"));
    object.AddParam(int32_t{21});
    // With one result, OnScriptReturns gets the function's name and finds the result, 42, on top.
    // The binding pops it afterwards.
    ASSERT_TRUE(object.CallSelected(1));
    EXPECT_EQ(object.returned, std::vector<std::string>{"Twice"});
    EXPECT_EQ(object.topResult, std::vector<std::string>{"42"});
    EXPECT_EQ(lua_gettop(L()), top);

    // A failing script function: false, its error shown, the stack as it was.
    CLuaDebugger debugger(vm);
    // A text argument makes x * 2 raise inside Twice.
    ASSERT_TRUE(object.SelectScriptFunction("Twice"));
    object.AddParam("not a number");
    bool called = true;
    const std::string out = Stdout([&] { called = object.CallSelected(1); });
    EXPECT_FALSE(called);
    EXPECT_EQ(out.rfind("LUA_ERRRUN\nError: ", 0), 0u) << out;
    // The failed call does not reach OnScriptReturns; the list still holds only the one earlier
    // entry.
    EXPECT_EQ(object.returned.size(), 1u);
    EXPECT_EQ(lua_gettop(L()), top);

    // All the results go, however many were asked for.
    ASSERT_TRUE(object.SelectScriptFunction("Twice"));
    object.AddParam(int32_t{1});
    ASSERT_TRUE(object.CallSelected(LUA_MULTRET));
    EXPECT_EQ(lua_gettop(L()), top);
}

// No hook is set until SetHookMask is called, so the first run prints nothing even with a debugger
// attached.
TEST_F(LuaTest, HooksPrintCallsAndLinesUntilTheDebuggerGoes) {
    const std::string chunk = "local function f() return 1 end\nf()";
    auto debugger = std::make_unique<CLuaDebugger>(vm);
    EXPECT_EQ(Stdout([&] { EXPECT_TRUE(Run(chunk)); }), "");

    debugger->SetHookMask(LUA_MASKCALL);
    // The call hook prints a "Call Stack" header for each call: here once for the chunk and once
    // for f.
    std::string out = Stdout([&] { EXPECT_TRUE(Run(chunk)); });
    // Two calls: the chunk, then f from the chunk.
    const std::string header = "---- Call Stack ----\n";
    ASSERT_EQ(out.rfind(header, 0), 0u) << out;
    EXPECT_NE(out.find("0 local f 0 @1 [string \"Temp\"]\n1  (null) "), std::string::npos) << out;
    EXPECT_NE(out.find(header, 1), std::string::npos);

    // The line hook prints one "exe ... on line N" text per line and no call stack.
    debugger->SetHookMask(LUA_MASKLINE);
    out = Stdout([&] { EXPECT_TRUE(Run(chunk)); });
    EXPECT_NE(out.find("exe [string \"Temp\"] on line 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("exe [string \"Temp\"] on line 2\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Call Stack"), std::string::npos);

    debugger->SetHookMask(LUA_MASKCOUNT);
    // The count hook is expected to print a line text at least once while this loop runs.
    out = Stdout([&] { EXPECT_TRUE(Run("local n = 0 for i = 1, 100 do n = n + i end")); });
    EXPECT_NE(out.find("exe [string \"Temp\"] on line 1\n"), std::string::npos) << out;

    // A debugger replaced by another leaves the new one's hooks alone.
    auto second = std::make_unique<CLuaDebugger>(vm);
    second->SetHookMask(LUA_MASKLINE);
    // Destroying the first debugger after the second was attached leaves the machine pointing at
    // the second, whose line hook still prints.
    debugger.reset();
    EXPECT_EQ(vm.GetDebugger(), second.get());
    EXPECT_NE(Stdout([&] { EXPECT_TRUE(Run(chunk)); }), "");

    second->SetHookMask(LUA_MASKCALL | LUA_MASKLINE);
    second.reset();
    EXPECT_EQ(vm.GetDebugger(), nullptr);
    // With the last debugger gone, GetDebugger is null. This run fails, since f was local to the
    // earlier chunk, yet it prints nothing.
    EXPECT_EQ(Stdout([&] { EXPECT_FALSE(Run("f()")); }), "");
}

TEST_F(LuaTest, TraceTakesATextAndWritesNothing) {
    CLuaDebugger debugger(vm);
    // For a text argument, trace returns no values (select gives 0) and prints and logs nothing.
    std::string out = Stdout([&] { EXPECT_TRUE(Run("results = select('#', trace('hello'))")); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(Global("results"), "0");
    EXPECT_TRUE(debug.empty());

    // A non-string argument only logs the lua_isstring assertion; the chunk goes on and sets
    // after.
    out = Stdout([&] { EXPECT_TRUE(Run("trace({}); after = 1")); });
    EXPECT_EQ(out, "");
    EXPECT_TRUE(DebugHas("lua_isstring (lua,1)"));
    EXPECT_EQ(Global("after"), "1");
}

// Bad input: a failure value and the texts, the stack as it was.
TEST_F(LuaTest, BadInputFailsWithItsTextAndABalancedStack) {
    RecordingScript object(vm);
    struct Case {
        const char* name;
        std::function<bool()> fails;
        const char* text;
    };
    // Cases with a null text are checked only for failure and a balanced stack.
    const Case cases[] = {
        {"CompileBuffer null", [&] { return !object.CompileBuffer(nullptr, 4); },
         "CLuaScript::CompileBuffer ->  pbBuffer == NULL"},
        {"CompileBuffer null and empty", [&] { return !object.CompileBuffer(nullptr, 0); },
         "CLuaScript::CompileBuffer -> szLen == 0"},
        {"CompileFile null", [&] { return !object.CompileFile(nullptr); },
         "CLuaScript::CompileFile -> strFilename == NULL"},
        {"RegisterFunction null", [&] { return object.RegisterFunction(nullptr) == -1; },
         "CLuaScript::RegisterFunction -> strFuncName == NULL"},
        {"SelectScriptFunction null", [&] { return !object.SelectScriptFunction(nullptr); },
         "CLuaScript::SelectScriptFunction -> strFuncName == NULL"},
        {"ScriptHasFunction null", [&] { return !object.ScriptHasFunction(nullptr); },
         "CLuaScript::ScriptHasFunction -> strScriptName == NULL"},
        {"AddParam null",
         [&] {
             // AddParam returns nothing, so this case is judged only by its logged text and the
             // stack.
             object.AddParam(static_cast<const char*>(nullptr));
             return true;
         },
         "CLuaScript::AddParam -> string == NULL"},
        {"CallSelected without a select", [&] { return !object.CallSelected(0); }, nullptr},
        {"RunChunkBuffer null", [&] { return !vm.RunChunkBuffer(nullptr, 3); }, nullptr},
        {"RunChunkFile null", [&] { return !vm.RunChunkFile(nullptr); }, nullptr},
        {"CallFunctionOnStack short stack", [&] { return !vm.CallFunctionOnStack(5, 0); }, nullptr},
        {"CallFunctionOnStack negative", [&] { return !vm.CallFunctionOnStack(-1, 0); }, nullptr},
    };
    for (const Case& c : cases) {
        debug.clear();
        const int top = lua_gettop(L());
        EXPECT_TRUE(c.fails()) << c.name;
        EXPECT_EQ(lua_gettop(L()), top) << c.name;
        if (c.text) {
            EXPECT_TRUE(DebugHas(c.text)) << c.name;
        }
    }
    // A value that is not a function is not called.
    lua_pushinteger(L(), 1);
    // With 1 and then 2 pushed, a call with one argument treats the 1 below it as the function.
    // That value is not a function, so nothing is called and both values stay.
    lua_pushinteger(L(), 2);
    EXPECT_FALSE(vm.CallFunctionOnStack(1, 0));
    EXPECT_EQ(lua_gettop(L()), 2);
    lua_settop(L(), 0);

    // An empty chunk is only worth the assertion.
    debug.clear();
    // An empty buffer returns true and only logs the szLen assertion.
    EXPECT_TRUE(object.CompileBuffer("", 0));
    EXPECT_TRUE(DebugHas("CLuaScript::CompileBuffer -> szLen == 0"));

    // A missing file fails through the debugger.
    CLuaDebugger debugger(vm);
    const std::string out = Stdout([&] { EXPECT_FALSE(object.CompileFile("/nonexistent/settings.lua")); });
    EXPECT_NE(out.find("cannot open /nonexistent/settings.lua"), std::string::npos) << out;
    lua_settop(L(), 0);

    // On a stopped machine every operation fails and says so.
    vm.StopMachine();
    debug.clear();
    EXPECT_FALSE(object.CompileBuffer("x = 1", 5));
    EXPECT_FALSE(object.CompileFile("x.lua"));
    EXPECT_FALSE(object.SelectScriptFunction("x"));
    EXPECT_FALSE(object.ScriptHasFunction("x"));
    EXPECT_FALSE(object.CallSelected(0));
    object.AddParam(1);
    object.AddParam(1.0);
    object.AddParam("x");
    // The five failing calls and the three AddParams each log one line, making eight.
    EXPECT_EQ(debug.size(), 8u);
    EXPECT_FALSE(vm.RunChunkBuffer("x = 1", 5));
    EXPECT_FALSE(vm.CallFunctionOnStack(0, 0));
}

// A script can hang metamethods on the object's table and the globals; the
// binding's own steps then fail cleanly instead of aborting the process.
TEST_F(LuaTest, RaisingMetamethodsFailTheBindingsStepsCleanly) {
    RecordingScript object(vm);
    // The metatable makes every new key stored on the object's table raise.
    ASSERT_TRUE(Compile(object, "setmetatable(this, { __newindex = function() error('no') end })"));
    const int top = lua_gettop(L());
    // Registration stores the method in the table and hits the raising __newindex. It returns -1,
    // counts no method and leaves the stack top as it was.
    EXPECT_EQ(object.RegisterFunction("Ping"), -1);
    EXPECT_EQ(object.methods(), 0);
    EXPECT_EQ(lua_gettop(L()), top);

    // With `this` nil and a raising __index on the globals, saving the old `this` raises "no
    // this". Compile then returns false, and the debugger shows that text.
    ASSERT_TRUE(Run("this = nil; setmetatable(_G, { __index = function(t, k) error('no ' .. k) end, "
                    "__newindex = function() error('no') end })"));
    CLuaDebugger debugger(vm);
    bool compiled = true;
    const std::string out = Stdout([&] { compiled = Compile(object, "x = 1"); });
    EXPECT_FALSE(compiled);
    EXPECT_NE(out.find("no this"), std::string::npos) << out;
}

TEST_F(LuaTest, NativeFailuresAndResultCountsStayInsideTheScript) {
    class Throwing : public RecordingScript {
    public:
        using RecordingScript::RecordingScript;
        // Method 1 throws a C++ exception; any other method pushes one 7 but reports five results.
        int OnScriptCall(CLuaVirtualMachine& vm, int methodIndex) override {
            if (methodIndex == 1) throw std::runtime_error("device gone");
            lua_pushinteger(vm.GetState(), 7);
            return 5; // more than it pushed
        }
    };
    Throwing object(vm);
    object.RegisterFunction("Fail");
    object.RegisterFunction("Seven");
    // pcall gets the exception back as a Lua error carrying its what() text, and select counts
    // only the one value actually pushed.
    ASSERT_TRUE(Compile(object, "n = select('#', this:Seven()); ok, why = pcall(this.Fail, this)"));
    EXPECT_EQ(Global("n"), "1"); // only the 7 it pushed
    EXPECT_EQ(Global("ok"), "false");
    EXPECT_EQ(Global("why"), "device gone");
}

// Runs that fail, each in its own way, a thousand times: the stack top
// stays where it was, as it does for a run that succeeds with results.
TEST_F(LuaTest, EveryRunFailedOrNotLeavesTheStackTopWhereItWas) {
    // Every native method throws, so the "this:Fail()" run fails on a C++ exception.
    class Raising : public RecordingScript {
    public:
        using RecordingScript::RecordingScript;
        int OnScriptCall(CLuaVirtualMachine&, int) override { throw std::runtime_error("native"); }
    };
    Raising object(vm);
    object.RegisterFunction("Fail");
    ASSERT_TRUE(Compile(object, "function this.Boom(self) error('boom') end"));
    CLuaDebugger debugger(vm);
    const std::vector<std::function<bool()>> runs = {
        [&] { return Run("x = = 1"); },                             // syntax
        [&] { return Run("error('run')"); },                        // Lua error
        [&] { return Compile(object, "this:Fail()"); },             // native method
        [&] { return object.CompileFile("/nonexistent/run.lua"); }, // no file
        [&] {
            // If selection fails this returns true and counts as a success, so the expected total
            // of 1000 failures would catch it.
            if (!object.SelectScriptFunction("Boom")) return true;
            object.AddParam(int32_t{1});
            return object.CallSelected(1);
        },
        [&] {
            // Pushes the error function and one argument; CallFunctionOnStack(1, 0) calls it, and
            // it raises.
            lua_getglobal(L(), "error");
            lua_pushstring(L(), "direct");
            return vm.CallFunctionOnStack(1, 0);
        },
    };
    lua_pushinteger(L(), 42); // something of the caller's below
    const int top = lua_gettop(L());
    testing::internal::CaptureStdout();
    int failed = 0;
    // The six runs take turns, each running 166 or 167 times, and every run must fail.
    for (int i = 0; i < 1000; ++i) failed += runs[std::size_t(i) % runs.size()]() ? 0 : 1;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(failed, 1000);
    EXPECT_EQ(lua_gettop(L()), top);
    EXPECT_EQ(lua_tointeger(L(), top), 42);
    // A chunk's results are dropped as well.
    EXPECT_TRUE(Run("return 1, 2, 3"));
    // A chunk returning three values leaves none of them behind.
    EXPECT_EQ(lua_gettop(L()), top);
}

TEST_F(LuaTest, CompileFileRunsATextFile) {
    axtest::TempDirs dirs;
    const std::string file = (dirs.root() / "settings.lua").string();
    // The file passes blocking 1 and wait 250, which must arrive in file order.
    std::ofstream(file) << "this.SetGlobalBlocking(this, 1)\nthis.SetGlobalResponseWait(this, 250)\n";
    SettingsScript settings(vm);
    ASSERT_TRUE(settings.CompileFile(file.c_str()));
    ASSERT_EQ(settings.calls.size(), 2u);
    EXPECT_EQ(settings.calls[0].second, 1);
    EXPECT_EQ(settings.calls[1].second, 250);
}

TEST_F(LuaTest, RestoreStackPutsTheTopBack) {
    const int top = lua_gettop(L());
    {
        // The guard records the top when created and sets it back when destroyed, dropping the two
        // pushes.
        CLuaRestoreStack guard(vm);
        lua_pushinteger(L(), 1);
        lua_pushinteger(L(), 2);
    }
    EXPECT_EQ(lua_gettop(L()), top);
    {
        CLuaRestoreStack guard(vm);
        // Stopping the machine inside the scope leaves the guard a closed state, which it must not
        // touch.
        vm.StopMachine(); // a closed state is left alone
    }
    // The guard below, on a machine never started, must also do nothing when it ends.
    CLuaVirtualMachine stopped;
    { CLuaRestoreStack guard(stopped); }
}

// A native method that raises while its guard is held: the unwind runs the
// guard, and the error Lua reports is still the one raised.
TEST_F(LuaTest, AnErrorRaisedUnderARestoreStackKeepsItsText) {
    class Raising : public RecordingScript {
    public:
        using RecordingScript::RecordingScript;
        // Pushes two values under the guard, then raises. Method 2 first pops three values, one
        // more than it pushed, so the top falls below the guard's mark before the raise.
        int OnScriptCall(CLuaVirtualMachine& vm, int methodIndex) override {
            lua_State* S = vm.GetState();
            CLuaRestoreStack guard(vm);
            lua_pushinteger(S, 2);
            lua_pushinteger(S, 3);
            if (methodIndex == 2)
                lua_pop(S, 3); // below the guard's mark, then raise
            lua_pushstring(S, methodIndex == 1 ? "raised-by-native" : "raised-below-the-mark");
            return lua_error(S);
        }
    };
    Raising object(vm);
    object.RegisterFunction("Raise");
    object.RegisterFunction("RaiseLow");
    CLuaDebugger debugger(vm);
    const int top = lua_gettop(L());
    bool compiled = true;
    // Raised outside a pcall, the error fails the compile with its own text, and the top ends
    // where it was.
    std::string out = Stdout([&] { compiled = Compile(object, "this:Raise(2)"); });
    EXPECT_FALSE(compiled);
    EXPECT_EQ(out, "LUA_ERRRUN\nError: raised-by-native\n");
    EXPECT_EQ(lua_gettop(L()), top);

    // Under pcall, both raises are expected back with their own messages, so the guard's restore
    // during the unwind must leave the error value alone.
    ASSERT_TRUE(Compile(object, "ok, why = pcall(this.Raise, this, 2); ok2, why2 = pcall(this.RaiseLow, this, 2, 4)"));
    EXPECT_EQ(Global("ok"), "false");
    EXPECT_EQ(Global("why"), "raised-by-native");
    EXPECT_EQ(Global("ok2"), "false");
    EXPECT_EQ(Global("why2"), "raised-below-the-mark");
    EXPECT_EQ(lua_gettop(L()), top);

    // Outside any call, an unwind through the guard still puts the top back.
    try {
        // A C++ exception passing through the guard also sets the top back.
        CLuaRestoreStack guard(vm);
        lua_pushinteger(L(), 1);
        lua_pushinteger(L(), 2);
        throw std::runtime_error("native");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(lua_gettop(L()), top);
}

TEST(LuaLibrary, TheLibraryLinksLuasCppBuild) {
    // RTLD_NOW resolves all symbols at load time, so an unresolved dependency fails here and
    // dlerror says why.
    void* lib = dlopen(AXIORA_OUT_DIR "/libnwSDKDLL.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    bool linked = false;
    // Walks every loaded object and sets linked if any name contains the C++ build of Lua's
    // library.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "liblua5.4-c++.so"))
                *static_cast<bool*>(data) = true;
            return 0;
        },
        &linked);
    EXPECT_TRUE(linked);
    // The binding's names stay inside the library.
    EXPECT_EQ(dlsym(lib, "_ZN5nwsdk11LuaCallbackEP9lua_State"), nullptr);
    dlclose(lib);
}

} // namespace
