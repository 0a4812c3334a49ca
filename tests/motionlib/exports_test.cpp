// What libKRXMOLIB.so exports, and the argument words of every x/c stem.
#include "KRXMOLIB.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Argument words of every stem on the original 32-bit stack (int and pointer
// one, double two), as the device families are documented.
const std::map<std::string, int> kStemWords = {
    {"GnLoadDevice", 2}, {"GnUnloadDevice", 0}, {"GnSetLogMode", 1}, {"GnGetLogMode", 1},
    {"GnSetLogLevel", 1}, {"GnGetLogLevel", 1}, {"GetResources", 5}, {"WriteMemPortDW", 3},
    {"ReadMemPortDW", 3}, {"GnSetCommStates", 3}, {"GnGetCommStates", 3}, {"GnSetServoOn", 2},
    {"GnGetServoOn", 2}, {"GnSetAlarmRes", 2}, {"GnGetAlarmRes", 2}, {"GnSetSimulMode", 2},
    {"GnGetSimulMode", 2}, {"GnSetEmergency", 3}, {"GnGetEmergency", 3}, {"GnGetEmergencyAll", 2},
    {"GnResetDevice", 1},
    {"CfgSetMioProperty", 3}, {"CfgGetMioProperty", 3}, {"CfgSetUnitDist", 3}, {"CfgGetUnitDist", 2},
    {"CfgSetUnitSpeed", 3}, {"CfgGetUnitSpeed", 2}, {"CfgSetSpeedPattern", 12}, {"CfgGetSpeedPattern", 7},
    {"CfgSetSoftLimit", 6}, {"CfgGetSoftLimit", 4},
    {"SxMove", 4}, {"SxMoveStart", 3}, {"SxMoveTo", 4}, {"SxMoveToStart", 3}, {"SxVMoveStart", 2},
    {"SxStop", 1}, {"SxStopEmg", 1}, {"SxIsDone", 2}, {"SxWaitDone", 2}, {"SxSetCorrection", 7},
    {"SxGetCorrection", 5},
    {"MxMove", 4}, {"MxMoveStart", 3}, {"MxMoveTo", 4}, {"MxMoveToStart", 3}, {"MxVMoveStart", 3},
    {"MxStop", 2}, {"MxStopEmg", 2}, {"MxIsDone", 3}, {"MxWaitDone", 3},
    {"HomeSetConfig", 6}, {"HomeGetConfig", 5}, {"HomeSetPosClrMode", 2}, {"HomeGetPosClrMode", 2},
    {"HomeSetSpeedPattern", 10}, {"HomeGetSpeedPattern", 6}, {"HomeMove", 3}, {"HomeMoveStart", 2},
    {"HomeMoveAll", 4}, {"HomeMoveAllStart", 3}, {"HomeIsBusy", 2}, {"HomeWaitDone", 2},
    {"HomeSetSuccess", 2}, {"HomeGetSuccess", 2}, {"OverrideSpeedSet", 1}, {"OverrideMove", 4},
    {"OverrideMoveTo", 4},
    {"IxMapAxes", 3}, {"IxUnMapAxes", 1}, {"IxSetSpeedPattern", 13}, {"IxGetSpeedPattern", 8},
    {"IxLine", 3}, {"IxLineStart", 2}, {"IxLineTo", 3}, {"IxLineToStart", 2}, {"IxArcA", 8},
    {"IxArcAStart", 7}, {"IxArcATo", 8}, {"IxArcAToStart", 7}, {"IxArcP", 11}, {"IxArcPStart", 10},
    {"IxArcPTo", 11}, {"IxArcPToStart", 10}, {"IxArc3P", 6}, {"IxArc3PStart", 5}, {"IxIsDone", 2},
    {"IxWaitDone", 2}, {"IxStop", 3}, {"IxStopEmg", 1}, {"IxGetMapIndex", 2},
    {"LmxStart", 3}, {"LmxSuspend", 2}, {"LmxResume", 2}, {"LmxEnd", 1}, {"LmxGetStates", 3},
    {"LmxSetSeqMode", 2}, {"LmxGetSeqMode", 2}, {"LmxSetNextItemId", 2}, {"LmxGetNextItemId", 2},
    {"LmxSetNextItemParam", 3}, {"LmxGetNextItemParam", 3}, {"LmxGetRunItemParam", 3},
    {"LmxGetRunItemStaPos", 3}, {"LmxGetRunItemTargPos", 3}, {"LmxSetSeqId", 2}, {"LmxGetSeqId", 2},
    {"StSetCount", 3}, {"StGetCount", 3}, {"StSetPosition", 4}, {"StGetPosition", 3}, {"StGetSpeed", 3},
    {"StGetTorque", 2}, {"StSxReadMotionState", 2}, {"StIxReadMotionState", 2}, {"StReadMioStatuses", 2},
    {"StGetMotionMode", 2}, {"StSxGetLastError", 2}, {"StIxGetLastError", 2},
    {"AdvFwGetSystemState", 1}, {"AdvFwDnFrame", 3}, {"AdvFwSystemReset", 1}, {"AdvFwSetFwuBit", 2},
    {"AdvFwGetFwuBit", 2}, {"AdvFwSetBootFlag", 1}, {"AdvFwGetBootFlag", 1}, {"AdvFwUpdateMode", 1},
    {"GnSetStatusUpdateInterval", 1}, {"GnGetStatusUpdateInterval", 1}, {"IxHelOnceStart", 3},
    {"IxSplineStart", 4},
};
// Bound and dispatched, not exported.
constexpr int kSetEmergencyAllWords = 2;

TEST(XcTable, WordCountsMatchTheDocumentedOnes) {
    // The map holds 131 stems.
    ASSERT_EQ(kStemWords.size(), 131u);
    std::map<std::string, int> fromTable;
    std::set<std::string> exported;
// For each XC_STEMS row this records the word count of the function type R Params, and
// XC_IF_EXPORTED adds the stem to exported only for rows that are exported.
#define ROW_(R, Stem, Params, Args) \
    fromTable[#Stem] = devapi::WordCount<R Params>; \
    XC_IF_EXPORTED(Stem)(exported.insert(#Stem);)
    XC_STEMS(ROW_)
#undef ROW_
    EXPECT_EQ(fromTable.size(), 132u);
    EXPECT_EQ(fromTable.at("GnSetEmergencyAll"), kSetEmergencyAllWords);
    EXPECT_EQ(exported.count("GnSetEmergencyAll"), 0u);
    // Dropping that row lets the remaining 131 entries compare equal to the map.
    fromTable.erase("GnSetEmergencyAll");
    EXPECT_EQ(fromTable, kStemWords);
    EXPECT_EQ(exported.size(), 131u);
}

TEST(XcTable, ExportsAreTypedLikeTheTable) {
    // The export's own type, not only the table's, gives the documented words.
#define ROW_(R, Stem, Params, Args) \
    XC_IF_EXPORTED(Stem)(EXPECT_EQ(devapi::WordCount<decltype(x##Stem)>, kStemWords.at(#Stem)) << #Stem; \
                         EXPECT_EQ(devapi::WordCount<decltype(c##Stem)>, kStemWords.at(#Stem)) << #Stem;)
    XC_STEMS(ROW_)
#undef ROW_
    EXPECT_TRUE((std::is_same_v<decltype(xGnUnloadDevice), void()>));
    EXPECT_TRUE((std::is_same_v<decltype(cGetResources), void(unsigned, unsigned, unsigned, unsigned, unsigned)>));
    EXPECT_TRUE((std::is_same_v<decltype(xWriteMemPortDW), void(unsigned, unsigned, unsigned)>));
    EXPECT_TRUE((std::is_same_v<decltype(cReadMemPortDW), int(unsigned, unsigned, unsigned*)>));
}

// Defined global symbols of a shared object's dynamic symbol table.
std::set<std::string> dynamicExports(const std::string& path) {
    // Reads the whole file into memory; a missing file gives an empty vector and so an empty set.
    std::ifstream in(path, std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    // Files too short for a header give an empty set.
    if (file.size() < sizeof(Elf64_Ehdr))
        return names;
    Elf64_Ehdr eh;
    std::memcpy(&eh, file.data(), sizeof eh);
    // Only ELF files of the 64-bit class are parsed; anything else yields no names.
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64)
        return names;
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    // The section header table must lie wholly inside the file before it is copied.
    if (eh.e_shoff + eh.e_shnum * sizeof(Elf64_Shdr) > file.size())
        return names;
    std::memcpy(sections.data(), file.data() + eh.e_shoff, eh.e_shnum * sizeof(Elf64_Shdr));
    for (const auto& sh : sections) {
        // Only dynamic symbol tables are read, and their sh_link must index a real section, which
        // holds the names' string table.
        if (sh.sh_type != SHT_DYNSYM || sh.sh_link >= sections.size())
            continue;
        const auto& strtab = sections[sh.sh_link];
        // Steps one Elf64_Sym at a time and stops before a partial entry at the end of the
        // section.
        for (std::size_t off = sh.sh_offset; off + sizeof(Elf64_Sym) <= sh.sh_offset + sh.sh_size;
             off += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, file.data() + off, sizeof sym);
            const int bind = ELF64_ST_BIND(sym.st_info);
            // Undefined entries are imports, so they are skipped along with local symbols; global
            // and weak definitions are kept.
            if (sym.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK))
                continue;
            // The name is the C string at the string table's file offset plus st_name.
            names.insert(file.data() + strtab.sh_offset + sym.st_name);
        }
    }
    return names;
}

TEST(Exports, FrameAndDeviceFamiliesExactly) {
    const auto all = dynamicExports(std::string(AXIORA_OUT_DIR) + "/libKRXMOLIB.so");
    ASSERT_FALSE(all.empty());
    // The five frame exports, beside the x and c form of every stem.
    std::set<std::string> expected = {"LoadDll", "UnLoadDll", "SetLanguageMode", "GetLanguageMode", "StringLoad"};
    for (const auto& [stem, words] : kStemWords) {
        expected.insert("x" + stem);
        expected.insert("c" + stem);
    }
    // 5 frame names plus 2 × 131 stems gives 267.
    ASSERT_EQ(expected.size(), 267u);
    // The cm, mm and e families are counted where they are built.
    std::set<std::string> mine;
    for (const auto& name : all)
        if (name.rfind("cm", 0) != 0 && name.rfind("mm", 0) != 0 && name.rfind("e", 0) != 0)
            mine.insert(name);
    EXPECT_EQ(mine, expected);
    // The bound-only stem must have no export in either family.
    EXPECT_EQ(all.count("xGnSetEmergencyAll"), 0u);
    EXPECT_EQ(all.count("cGnSetEmergencyAll"), 0u);
}

} // namespace
