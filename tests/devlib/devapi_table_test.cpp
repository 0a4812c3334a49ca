/*
 * Checks the X-macro table of device exports. Each DEVAPI_* group macro is expanded with ROW_ into
 * a filler that appends one Row per export, and RowsOf runs a filler into a fresh vector, so each
 * test works on its own rows. The tests compare those rows against fixed group sizes, first names,
 * the tail order of the Gn group and the separate DEVAPI_WORDS table. A second expansion generates
 * one forwarder per export, which compiles only when each row's Params and Args agree.
 * WordCountRules pins how WordCount counts a signature's argument words.
 */
#include "DevApiTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// One table entry: the stringified export name and the WordCount of its signature in devapi::sig.
struct Row {
  std::string name;
  int words;
};

std::vector<Row> RowsOf(void (*fill)(std::vector<Row>&)) {
  std::vector<Row> rows;
  fill(rows);
  return rows;
}

// The return type R, Params and Args are ignored here, so these fillers record only the names and
// the word counts.
#define ROW_(R, Name, Params, Args) rows.push_back({#Name, devapi::WordCount<devapi::sig::Name>});
void FillAll(std::vector<Row>& rows) { DEVAPI_ALL(ROW_) }
void FillGn(std::vector<Row>& rows) { DEVAPI_GN(ROW_) }
void FillCfg(std::vector<Row>& rows) { DEVAPI_CFG(ROW_) }
void FillSx(std::vector<Row>& rows) { DEVAPI_SX(ROW_) }
void FillMx(std::vector<Row>& rows) { DEVAPI_MX(ROW_) }
void FillHome(std::vector<Row>& rows) { DEVAPI_HOME(ROW_) }
void FillOverride(std::vector<Row>& rows) { DEVAPI_OVERRIDE(ROW_) }
void FillIx(std::vector<Row>& rows) { DEVAPI_IX(ROW_) }
void FillLmx(std::vector<Row>& rows) { DEVAPI_LMX(ROW_) }
void FillSt(std::vector<Row>& rows) { DEVAPI_ST(ROW_) }
void FillAdv(std::vector<Row>& rows) { DEVAPI_ADV(ROW_) }
#undef ROW_

TEST(DevApiTable, HasAllFunctionsOnceEach) {
  const auto rows = RowsOf(FillAll);
  // The group sizes below add up to 22+10+11+9+14+3+23+16+12+8 = 128, which matches this total.
  ASSERT_EQ(rows.size(), 128u);
  std::set<std::string> names;
  // set::insert gives false in .second for a repeat, so each duplicate name fails once and prints
  // that name.
  for (const auto& row : rows) EXPECT_TRUE(names.insert(row.name).second) << row.name;
}

TEST(DevApiTable, GroupsHaveTheirSizes) {
  struct Case {
    void (*fill)(std::vector<Row>&);
    std::size_t size;
    const char* first;
  };
  // Each case gives one group's export count and the name of its first row.
  const Case cases[] = {
      {FillGn, 22, "GnLoadDevice"},        {FillCfg, 10, "CfgSetMioProperty"},
      {FillSx, 11, "SxMove"},              {FillMx, 9, "MxMove"},
      {FillHome, 14, "HomeSetConfig"},     {FillOverride, 3, "OverrideSpeedSet"},
      {FillIx, 23, "IxMapAxes"},           {FillLmx, 16, "LmxStart"},
      {FillSt, 12, "StSetCount"},          {FillAdv, 8, "AdvFwGetSystemState"},
  };
  for (const auto& c : cases) {
    const auto rows = RowsOf(c.fill);
    ASSERT_EQ(rows.size(), c.size) << c.first;
    EXPECT_EQ(rows.front().name, c.first);
  }
}

TEST(DevApiTable, EmergencyAllPairFollowsGetEmergency) {
  const auto rows = RowsOf(FillGn);
  std::vector<std::string> names;
  for (const auto& row : rows) names.push_back(row.name);
  const std::vector<std::string> tail = {"GnGetEmergency", "GnSetEmergencyAll", "GnGetEmergencyAll",
                                         "GnResetDevice"};
  // Only the last four Gn names are compared, so the emergency-all pair must sit between
  // GnGetEmergency and GnResetDevice at the end of the group.
  EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()), tail);
}

TEST(DevApiTable, WordCountsMatchTheWordTable) {
  const auto rows = RowsOf(FillAll);
  std::vector<int> expected;
// The rows are compared by index, so DEVAPI_WORDS must list the same exports in the same order as
// DEVAPI_ALL; a reordering fails even when both hold the same set.
#define WORDS_(Name, Words) expected.push_back(Words);
  DEVAPI_WORDS(WORDS_)
#undef WORDS_
  ASSERT_EQ(expected.size(), rows.size());
  int total = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].words, expected[i]) << rows[i].name;
    total += rows[i].words;
  }
  EXPECT_GT(total, 0);
}

TEST(DevApiTable, WordCountRules) {
  static_assert(devapi::WordCount<int()> == 0);
  static_assert(devapi::WordCount<int(int, unsigned int, int*)> == 3);
  // Doubles count two words each, while pointers, including a pointer to double, count one: 2 + 1
  // + 2 = 5.
  static_assert(devapi::WordCount<int(double, const double*, double)> == 5);
  static_assert(devapi::WordCount<int(const unsigned char*)> == 1);
  SUCCEED();
}

// Every row must declare and forward its arguments consistently: a call
// through a generated forwarder compiles only if Params and Args agree.
#define FORWARD_(R, Name, Params, Args) \
  [[maybe_unused]] R Forward_##Name Params { return devapi::WordCount<devapi::sig::Name> + Probe Args; }
// Probe returns how many arguments it received, so each forwarder yields the export's word count
// plus its argument count.
template <typename... A>
constexpr int Probe(A...) { return sizeof...(A); }
DEVAPI_ALL(FORWARD_)
#undef FORWARD_

TEST(DevApiTable, ArgumentNamesMatchParameters) {
  EXPECT_EQ(Forward_GnUnloadDevice(), 0);
  // SxMove's signature counts 4 words, and its forwarder passes 3 arguments on to Probe.
  EXPECT_EQ(Forward_SxMove(0, 1.0, 0), 4 + 3);
  const int axes[] = {0, 1};
  const double dist[] = {1.0, 2.0};
  EXPECT_EQ(Forward_MxMove(2, axes, dist, 1), 4 + 4);
}

}  // namespace
