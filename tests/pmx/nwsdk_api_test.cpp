/*
 * Checks the nwsdk function table against fixed expectations. Every row of NWSDK_ALL is expanded
 * into a map from name to the number of 32-bit words its signature takes. Fifty-seven networked
 * names are looked up and their word counts compared. The map size is compared with the row count
 * to show that no name is repeated. One signature, nwmSxCorrection_Set, is checked to have no row
 * while its type still exists.
 */
#include "nwsdk_api.h"
#include "pmxsdk_api.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

std::map<std::string, int> WordsByName() {
  std::map<std::string, int> words;
// Each row is expanded into one map entry. A repeated name would overwrite its earlier entry and
// shrink the map, which the uniqueness test detects.
#define ROW_(R, Name, Params, Args) words[#Name] = pmxsdk::WordCount<nwsdk::sig::Name>;
  NWSDK_ALL(ROW_)
#undef ROW_
  return words;
}

// The networked functions behind the e family, with their 32-bit words.
struct Target {
  const char* name;
  int words;
};
// Expected word counts per exported name. A name missing from the table fails its lookup before
// its count is compared.
const Target kETargets[] = {
    {"nwGnLoad", 0},
    {"nwGnUnload", 0},
    {"nwGnReSearchDevice", 4},
    {"nwGnIsSearchedDevice", 1},
    {"nwGnSearchDevice", 4},
    {"nwGnUnSearchDevice", 0},
    {"nwGnTotalNode", 1},
    {"nwGnTotalMotionChannel", 1},
    {"nwGnTotalDIOChannel", 1},
    {"nwGnModuleCount_Motion", 2},
    {"nwGnModuleCount_Dio", 2},
    {"nwGnChannelCount_Motion", 3},
    {"nwGnChannelCount_Dio", 3},
    {"nwGnEmergency_Set", 2},
    {"nwGnEmergency_Get", 2},
    {"nwGnResetNode", 2},
    {"nwGnCtrlBoost_Set", 2},
    {"nwGnCtrlBoost_Get", 2},
    {"nwGnNodeIsActive", 2},
    {"nwGnBeginSerialize", 1},
    {"nwGnEndSerialize", 1},
    {"nwGnLocalAxis_Get", 6},
    {"nwGnLocalDIO_Get", 6},
    {"nwGnGlobalAxis_Get", 4},
    {"nwGnGlobalDIO_Get", 4},
    {"nwmSxMoveStart2V", 5},
    {"nwmSxMoveToStart2V", 5},
    {"nwmIxVelCorrMode_Set", 3},
    {"nwmIxVelCorrMode_Get", 3},
    {"nwmIxUnMap", 1},
    {"nwmStReadIOMessageCount", 1},
    {"nwmAdvGetNodeInformation", 2},
    {"nwmAdvGetAllNodeInformation", 1},
    {"nwmDiOne_Get", 2},
    {"nwmDiMulti_Get", 3},
    {"nwmDoOne_Put", 2},
    {"nwmDoOne_Get", 2},
    {"nwmDoMulti_Put", 3},
    {"nwmDoMulti_Get", 3},
    {"nwdioMode_Set", 2},
    {"nwdioMode_Get", 2},
    {"nwdioModeMulti_Set", 3},
    {"nwdioModeMulti_Get", 3},
    {"nwdioLogicOne_Set", 2},
    {"nwdioLogicOne_Get", 2},
    {"nwdioLogicMulti_Set", 3},
    {"nwdioLogicMulti_Get", 3},
    {"nwdioOne_Get", 2},
    {"nwdioOne_Put", 2},
    {"nwdioMulti_Get", 3},
    {"nwdioMulti_Put", 3},
    {"nwdioOneF_Get", 3},
    {"nwdioMultiF_Get", 4},
    {"nwdioPulseOne", 4},
    {"nwdioPulseMulti", 5},
    {"nwutlNodeVersion_Get", 2},
    {"nwutlLibVersion_Get", 2},
};

TEST(NwSdkApi, ETargetsTakeTheirWordCounts) {
  const auto words = WordsByName();
  // Pins the length of this list, so a row dropped from it or added to it by mistake fails here.
  ASSERT_EQ(std::size(kETargets), 57u);
  for (const auto& t : kETargets) {
    const auto it = words.find(t.name);
    ASSERT_NE(it, words.end()) << t.name;
    EXPECT_EQ(it->second, t.words) << t.name;
  }
}

TEST(NwSdkApi, RowsAreUniqueAndCorrectionIsNotExported) {
  const auto words = WordsByName();
// ONE_ turns every row into "+1", so 0 followed by the expanded rows equals the row count.
#define ONE_(...) +1
  EXPECT_EQ(words.size(), std::size_t(0 NWSDK_ALL(ONE_)));
#undef ONE_
  EXPECT_EQ(words.count("nwmSxCorrection_Set"), 0u);
  // The signature is declared in nwsdk::sig although no table row names it.
  EXPECT_EQ(pmxsdk::WordCount<nwsdk::sig::nwmSxCorrection_Set>, 7);
}

}  // namespace
