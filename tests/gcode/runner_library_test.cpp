// libKadrun.so as a host sees it: a private copy loaded with dlopen, its
// exported names, its one executor thread and a clean unload.
#include "KadrunExports.h"
#include "ProgramFileWriter.h"
#include "TempDirs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <unistd.h>
#include <dlfcn.h>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Counts the entries of /proc/self/task, one per thread of this process, skipping the names that
// start with a dot ("." and ".."); gives 0 if the directory cannot be opened.
int threadCount() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(d))
            n += e->d_name[0] != '.';
        ::closedir(d);
    }
    return n;
}

bool isLoaded(const fs::path& file) {
    // RTLD_NOLOAD returns a handle only when the file is already mapped and never maps it; that
    // handle still adds a reference, so it is closed at once to leave the count as it was.
    void* h = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h)
        ::dlclose(h);
    return h != nullptr;
}

// Defined global function and object names of a shared library's dynamic table.
std::set<std::string> definedDynamicNames(const fs::path& file) {
    // Reads the whole file and treats it as 64-bit ELF; a file shorter than the ELF header gives
    // an empty set.
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    if (bytes.size() < sizeof(Elf64_Ehdr))
        return names;
    Elf64_Ehdr eh;
    std::memcpy(&eh, bytes.data(), sizeof eh);
    auto section = [&](size_t i) {
        Elf64_Shdr sh;
        std::memcpy(&sh, bytes.data() + eh.e_shoff + i * eh.e_shentsize, sizeof sh);
        return sh;
    };
    for (size_t i = 0; i < eh.e_shnum; ++i) {
        const Elf64_Shdr sh = section(i);
        if (sh.sh_type != SHT_DYNSYM)
            continue;
        // A SHT_DYNSYM section's sh_link is the index of the string table that its st_name offsets
        // point into.
        const Elf64_Shdr strs = section(sh.sh_link);
        // Starts at entry 1 because entry 0 of a symbol table is the null symbol.
        for (size_t k = 1; k < sh.sh_size / sizeof(Elf64_Sym); ++k) {
            Elf64_Sym sym;
            std::memcpy(&sym, bytes.data() + sh.sh_offset + k * sizeof sym, sizeof sym);
            // A defined section index drops imported names, and skipping STB_LOCAL keeps both
            // global and weak bindings.
            if (sym.st_shndx != SHN_UNDEF && ELF64_ST_BIND(sym.st_info) != STB_LOCAL)
                names.insert(bytes.data() + strs.sh_offset + sym.st_name);
        }
    }
    return names;
}

// Writes a program file holding one Task program, number 1, with a single block, number 1, that
// carries M513.
void emptyTask(const fs::path& file) {
    axtest::ProgramFileWriter w;
    w.add(axtest::ProgramKind::Task, 1, {axtest::BlockBuilder(1).m(513)});
    w.write(file.string());
}

// KADRUN_EXPORTS calls this macro once per export, and each call becomes "gcd" plus the stringized
// stem and a comma. A stem GetRunSts, for example, gives "gcdGetRunSts". The trailing commas build
// the set's initializer list.
#define KADRUN_NAME_(R, Stem, Params, Args) "gcd" #Stem,
const std::set<std::string> kExportNames = {KADRUN_EXPORTS(KADRUN_NAME_)};
#undef KADRUN_NAME_

class RunnerLibrary : public axtest::TempDirsTest {
protected:
    void SetUp() override {
        // Each test loads its own copy in its temporary tree, not the build output, so dlclose can
        // drop the last reference and isLoaded can see the unmap.
        copy_ = dirs.root() / "lib" / "libKadrun.so";
        fs::create_directories(copy_.parent_path());
        fs::copy_file(fs::path(AXIORA_OUT_DIR) / "libKadrun.so", copy_);
    }
    void* load() {
        // RTLD_LOCAL keeps the library's symbols out of the global scope, so every call goes
        // through dlsym on this handle. EXPECT is used because ASSERT needs a void function;
        // callers assert on the null themselves.
        void* h = ::dlopen(copy_.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(h, nullptr) << ::dlerror();
        return h;
    }
    template <typename F>
    F* fn(void* h, const char* name) {
        // dlsym gives nullptr for a name that is not exported, and that pointer would then be
        // called as is.
        return reinterpret_cast<F*>(::dlsym(h, name));
    }
    fs::path copy_;
};

// decltype of the header's declaration supplies the function type, so each looked-up symbol is
// called with its declared signature, and #Name supplies the symbol name.
#define GCD(h, Name) fn<decltype(::Name)>(h, #Name)

TEST_F(RunnerLibrary, ExportsExactlyTheNames) {
    EXPECT_EQ(kExportNames.size(), 31u);
    // Set equality means the library exports no extra defined name and is missing none of the 31.
    EXPECT_EQ(definedDynamicNames(copy_), kExportNames);
    EXPECT_TRUE(kExportNames.count("gcdSetLastError_"));
}

TEST_F(RunnerLibrary, LoadRunsOneThreadAndUnloadEndsIt) {
    // ThreadSanitizer starts a helper thread of its own at the first thread
    // creation: let that come before the count.
    std::thread([] {}).join();
    // Taken after the warm-up thread has joined, so the baseline already includes any sanitizer
    // helper.
    const int before = threadCount();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        void* h = load();
        ASSERT_NE(h, nullptr);
        // Loading adds exactly one thread, the executor.
        EXPECT_EQ(threadCount(), before + 1);
        // These defaults are checked again in round 1, after round 0 changed the feed rate and the
        // last error, so a reload must start fresh.
        EXPECT_EQ(GCD(h, gcdGetRunSts)(), 0);
        EXPECT_EQ(GCD(h, gcdGetLastError)(), 0);
        EXPECT_EQ(GCD(h, gcdGetFeedRate)(), 100.0);
        EXPECT_EQ(GCD(h, gcdGetSpindRate)(), 100.0);
        EXPECT_EQ(GCD(h, gcdGetUserToolOfs)(), 0.0);
        // State a reload must not see.
        GCD(h, gcdSetFeedRate)(10.0);
        GCD(h, gcdSetLastError_)(-1020);
        // dlclose returns 0 on success. The two checks that follow show the copy is unmapped and
        // its thread has ended by the time it returns.
        ASSERT_EQ(::dlclose(h), 0);
        EXPECT_FALSE(isLoaded(copy_));
        EXPECT_EQ(threadCount(), before);
    }
}

TEST_F(RunnerLibrary, RunsAProgramFileThroughTheExports) {
    emptyTask(dirs.data() / "g_code.bin");
    // Beside the deliverables it binds the simulated PCI SDK (platform 0 by default).
    void* h = ::dlopen((fs::path(AXIORA_OUT_DIR) / "libKadrun.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr);
    char path[4096] = {};
    // The buffer is filled in place and its own address is returned. The path must be where
    // emptyTask wrote the file.
    EXPECT_EQ(GCD(h, gcdGetRunFilePath)(path), path);
    EXPECT_EQ(fs::path(path), dirs.data() / "g_code.bin");
    // Starting returns 1. The loop then polls every 1 ms, up to 20000 times (about 20 s), for the
    // run status to fall back to 0.
    EXPECT_EQ(GCD(h, gcdSetRunSts)(1, 0), 1);
    for (int i = 0; i < 20000 && GCD(h, gcdGetRunSts)() != 0; ++i)
        ::usleep(1000);
    EXPECT_EQ(GCD(h, gcdGetRunSts)(), 0);
    EXPECT_EQ(GCD(h, gcdGetLastError)(), 0);
    char text[64];
    // A size of 5 fits "file" plus its terminator; with no buffer the call returns nullptr.
    EXPECT_STREQ(GCD(h, gcdErrCodeToStr)(-1010, text, 5), "file");
    EXPECT_EQ(GCD(h, gcdErrCodeToStr)(-1010, nullptr, 5), nullptr);
    EXPECT_EQ(GCD(h, gcdGetRunOpts)(nullptr), 0);
    EXPECT_EQ(GCD(h, gcdGetRunStsEx)(nullptr), 0);
    // Progress reads 1.0 once the run has finished. The variable calls that follow use the indexes
    // 0x7FFFFFFF and -1 and expect 0 from each.
    EXPECT_EQ(GCD(h, gcdGetRunProgress)(), 1.0);
    EXPECT_EQ(GCD(h, gcdSetVar_i)(0x7FFFFFFF, 1), 0);
    EXPECT_EQ(GCD(h, gcdGetVar_f)(-1), 0.0);
    ::dlclose(h);
}

} // namespace

namespace {

// Runs the stand-in host with the library search path at folder; its lines.
std::vector<std::string> runHost(const fs::path& folder, const fs::path& data, const char* arg = "") {
    // The variables are set only for the child's environment, and each path sits in single quotes.
    // stderr is discarded, so only the host's stdout lines are collected.
    const std::string cmd = "LD_LIBRARY_PATH='" + folder.string() + "' AXIORA_DATA_DIR='" + data.string() + "' '" +
                            AXIORA_TEST_BIN_DIR "/kadrun_test_host' " + arg + " 2>/dev/null";
    std::vector<std::string> lines;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return lines;
    char buf[1024];
    // fgets reads at most 1023 characters, so a longer line would arrive as several entries; the
    // newline is stripped from each.
    while (std::fgets(buf, sizeof buf, p)) {
        std::string l(buf);
        if (!l.empty() && l.back() == '\n')
            l.pop_back();
        lines.push_back(l);
    }
    ::pclose(p);
    return lines;
}

class RunnerHost : public axtest::TempDirsTest {
protected:
    // Copies the library into a fresh libs folder. copy_file fails if the file is already there,
    // so each test calls this once.
    fs::path folder() {
        const fs::path f = dirs.root() / "libs";
        fs::create_directories(f);
        fs::copy_file(fs::path(AXIORA_OUT_DIR) / "libKadrun.so", f / "libKadrun.so");
        return f;
    }
};

// The box comes at the load's configuration read and again at the start's.
TEST_F(RunnerHost, NoLibraryFound) {
    emptyTask(dirs.data() / "g_code.bin");
    const auto lines = runHost(folder(), dirs.data(), "start");
    // The "\\n" in these literals is a backslash and an n, printed literally by the host. The run
    // ends with error -100005.
    EXPECT_EQ(lines, (std::vector<std::string>{"debug:\\n The QX610SDK DLL not found",
                                               "debug:\\n The QX640SDK DLL not found",
                                               "box:Error:Pmxsdk.dll load fail", "box:Error:Pmxsdk.dll load fail",
                                               "error:-100005"}));
}

TEST_F(RunnerHost, AllLibrariesBound) {
    const fs::path f = folder();
    // The one device library from KRX_STUB_DIR is placed under both names. The two Pmx libraries
    // come from the build output.
    for (const char* name : {"libQuenRTEXDll.so", "libQuenMLink3.so"})
        fs::copy_file(fs::path(KRX_STUB_DIR) / "libkrx_stub_device.so", f / name);
    for (const char* name : {"libPmxSDK.so", "libPmxSim.so"})
        fs::copy_file(fs::path(AXIORA_OUT_DIR) / name, f / name);
    emptyTask(dirs.data() / "g_code.bin");
    const auto lines = runHost(f, dirs.data(), "start");
    std::vector<std::string> expected;
    // The host reports the same four functions as not loaded, once for each of the two models.
    for (const char* model : {"QX610", "QX640"})
        for (const char* name : {"GnSetStatusUpdateInterval", "GnGetStatusUpdateInterval", "IxHelOnceStart",
                                 "IxSplineStart"})
            expected.push_back(std::string("debug:\\n[") + name + "] function failed to load. " + model +
                               " Software Development Kit is incorrectly configured.");
    // Even with those messages, the run ends with error 0.
    expected.push_back("error:0");
    EXPECT_EQ(lines, expected);
}

} // namespace
