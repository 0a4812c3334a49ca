// The builds as libraries: loaded side by side, each with its own state and
// exactly the exports built so far.
#include "DevLibLoader.h"
#include "SimBoardTest.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// The defined global function and object names of a shared library's dynamic symbol table.
std::set<std::string> DefinedDynamicSymbols(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    if (image.size() < sizeof(Elf64_Ehdr))
        return names;
    const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(image.data());
    const auto* sh = reinterpret_cast<const Elf64_Shdr*>(image.data() + eh->e_shoff);
    for (int i = 0; i < eh->e_shnum; ++i) {
        if (sh[i].sh_type != SHT_DYNSYM)
            continue;
        const char* strtab = image.data() + sh[sh[i].sh_link].sh_offset;
        const auto* sym = reinterpret_cast<const Elf64_Sym*>(image.data() + sh[i].sh_offset);
        const size_t count = sh[i].sh_size / sizeof(Elf64_Sym);
        for (size_t k = 1; k < count; ++k) {
            const int bind = ELF64_ST_BIND(sym[k].st_info);
            if (sym[k].st_shndx != SHN_UNDEF && (bind == STB_GLOBAL || bind == STB_WEAK))
                names.insert(strtab + sym[k].st_name);
        }
    }
    return names;
}

std::set<std::string> BuiltNames() {
    std::set<std::string> names;
#define NAME_(R, Name, Params, Args) names.insert(#Name);
    QUEN_DEVLIB_EXPORTS(NAME_)
#undef NAME_
    return names;
}

TEST(DeviceLibraries, ExportExactlyTheBuiltNames) {
    const std::set<std::string> expected = BuiltNames();
    EXPECT_EQ(expected.size(), 128u);
    for (const char* file : {"libQuenRTEXDll.so", "libQuenMLink3.so", "libQuenMECH.so"})
        EXPECT_EQ(DefinedDynamicSymbols(std::string(AXIORA_OUT_DIR) + "/" + file), expected) << file;
}

TEST(DeviceLibraries, BuildsKeepSeparateStateInOneProcess) {
    devtest::DevLib rtex, mlink, mech;
    ASSERT_TRUE(rtex.load("libQuenRTEXDll.so")) << rtex.error;
    ASSERT_TRUE(mlink.load("libQuenMLink3.so")) << mlink.error;
    ASSERT_TRUE(mech.load("libQuenMECH.so")) << mech.error;
    EXPECT_NE(rtex.GnSetLogLevel, mlink.GnSetLogLevel);
    EXPECT_NE(mlink.GnSetLogLevel, mech.GnSetLogLevel);
    EXPECT_EQ(rtex.GnSetLogLevel(5), 0);
    int level = -1;
    EXPECT_EQ(mlink.GnGetLogLevel(&level), 0);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(rtex.GnGetLogLevel(&level), 0);
    EXPECT_EQ(level, 5);

    // Each build talks to its own board.
    axSimBoardReset(0);
    axSimBoardReset(1);
    axSimBoardSetServoCount(0, 4);
    axSimBoardSetServoCount(1, 9);
    int a = 0, b = 0;
    EXPECT_EQ(rtex.GnLoadDevice(0, &a), 0);
    EXPECT_EQ(mlink.GnLoadDevice(0, &b), 0);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 9);
    EXPECT_EQ(mech.GnSetServoOn(0, 1), -4319); // its own channel is not open
    EXPECT_EQ(rtex.GnUnloadDevice(), 0);
    EXPECT_EQ(mlink.GnUnloadDevice(), 0);
    axSimBoardReset(0);
    axSimBoardReset(1);
}

TEST(DeviceLibraries, UnloadReallyUnloads) {
    // Nothing may pin a build in memory: its unload is where its hooks and
    // log client go away.
    for (const char* file : {"libQuenRTEXDll.so", "libQuenMLink3.so"}) {
        const std::string path = std::string(AXIORA_OUT_DIR) + "/" + file;
        {
            devtest::DevLib lib;
            ASSERT_TRUE(lib.load(file)) << lib.error;
            int servos = 0;
            lib.GnLoadDevice(0, &servos);
            lib.GnGetServoOn(0, &servos);
            lib.GnUnloadDevice();
        }
        EXPECT_EQ(::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << file;
    }
}

} // namespace
