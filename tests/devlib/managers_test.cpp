// The interpolation-map list and the list-motion manager's own bookkeeping.
#include "ListedCommand.h"
#include "QuenRTEXIxMapMgr.h"
#include "QuenRTEXLmMgr.h"
#include "QuenRTEXWdmMgr.h"

#include <gtest/gtest.h>

using namespace quen;

// AddMap returns 1 when the index is new and 0 when it already exists. The refused call must not
// replace the stored mask, so the mask stays 0x3. The axis count is the number of set mask bits,
// so 0x3 gives 2.
TEST(IxMapMgr, ASecondMapOfTheSameIndexIsRefusedAndTheFirstKept) {
    CQuenRTEXIxMapMgr maps;
    EXPECT_EQ(maps.AddMap(3, 0x3), 1);
    EXPECT_EQ(maps.AddMap(3, 0xC), 0);
    int mask = 0, count = -1;
    EXPECT_EQ(maps.GetMapMask(3, &mask), 1);
    EXPECT_EQ(mask, 0x3);
    EXPECT_EQ(maps.GetMapAxisCount(3, &count), 1);
    EXPECT_EQ(count, 2);
}

// FindMapOfAxis takes the first map in insertion order whose mask holds the axis bit. Axis 1 is in
// both 5 (0x3) and 2 (0x6), so 5 wins. Once 5 is removed, 2 answers. Axis 0 is then in no map, so
// the call returns 0 and writes 0 to the output.
TEST(IxMapMgr, AxisSearchFollowsListOrderAcrossRemovals) {
    CQuenRTEXIxMapMgr maps;
    maps.AddMap(5, 0x3); // axes 0, 1
    maps.AddMap(2, 0x6); // axes 1, 2
    int map = -1;
    EXPECT_EQ(maps.FindMapOfAxis(1, &map), 1);
    EXPECT_EQ(map, 5);
    EXPECT_EQ(maps.FindMapOfAxis(33, &map), 1); // axis taken modulo 32
    EXPECT_EQ(map, 5);
    EXPECT_EQ(maps.RemoveMap(5), 1);
    // Removing an index that is already gone returns 0.
    EXPECT_EQ(maps.RemoveMap(5), 0);
    EXPECT_EQ(maps.FindMapOfAxis(1, &map), 1);
    EXPECT_EQ(map, 2);
    EXPECT_EQ(maps.FindMapOfAxis(0, &map), 0);
    EXPECT_EQ(map, 0);
}

// For a missing map, GetMapMask leaves its output untouched (1234 stays), while GetMapAxisCount
// writes 0. A full 32-bit mask counts all 32 axes.
TEST(IxMapMgr, AbsentMapLeavesTheMaskAndCountsZero) {
    CQuenRTEXIxMapMgr maps;
    int mask = 1234, count = 99;
    EXPECT_EQ(maps.MapExists(7), 0);
    EXPECT_EQ(maps.GetMapMask(7, &mask), 0);
    EXPECT_EQ(mask, 1234);
    EXPECT_EQ(maps.GetMapAxisCount(7, &count), 0);
    EXPECT_EQ(count, 0);
    maps.AddMap(7, 0xFFFFFFFFu);
    EXPECT_EQ(maps.MapExists(7), 1);
    EXPECT_EQ(maps.GetMapAxisCount(7, &count), 1);
    EXPECT_EQ(count, 32);
}

class LmMgrTest : public ::testing::Test {
protected:
    CQuenRTEXWdmMgr channel; // never opened: these calls send nothing
    // Declared after channel, so the channel is constructed before the list manager that takes it.
    CQuenRTEXLmMgr lists{channel};
};

// With no list started, FindListOfAxis returns 0, writes 16, and accepts a null output. List 7
// (0x10) and list 3 (0x30) both hold axis 4. The lowest index wins whatever the start order. After
// list 3 is released, list 7 answers.
TEST_F(LmMgrTest, AnAxisBelongsToTheLowestListHoldingIt) {
    int list = -1;
    EXPECT_EQ(lists.FindListOfAxis(4, &list), 0);
    EXPECT_EQ(list, 16);
    EXPECT_EQ(lists.FindListOfAxis(4, nullptr), 0);
    lists.StartList(7, 0x10);
    lists.StartList(3, 0x30);
    EXPECT_EQ(lists.FindListOfAxis(4, &list), 1);
    EXPECT_EQ(list, 3);
    EXPECT_NE(lists.IsListStarted(7), 0);
    EXPECT_EQ(lists.IsListStarted(6), 0);
    lists.ReleaseList(3);
    EXPECT_EQ(lists.IsListStarted(3), 0);
    EXPECT_EQ(lists.FindListOfAxis(4, &list), 1);
    EXPECT_EQ(list, 7);
}

// Parameters are stored per sequence id, so switching from 5 to 6 shows empty slots and switching
// back finds 77 again. Unset slots read 0, and list 1 has a separate store.
TEST_F(LmMgrTest, ParametersAreKeptPerSequenceId) {
    lists.SetNextItemId(0, 5);
    lists.SetNextItemParam(0, 1, 77);
    lists.SetNextItemParam(0, 3, 9);
    int v = -1;
    lists.GetNextItemParam(0, 1, &v);
    EXPECT_EQ(v, 77);
    lists.GetNextItemParam(0, 3, &v);
    EXPECT_EQ(v, 9);
    lists.GetNextItemParam(0, 2, &v);
    EXPECT_EQ(v, 0);
    lists.SetNextItemId(0, 6);
    lists.GetNextItemParam(0, 1, &v);
    EXPECT_EQ(v, 0);
    lists.SetNextItemId(0, 5); // the record of 5 stayed
    lists.GetNextItemParam(0, 1, &v);
    EXPECT_EQ(v, 77);
    lists.GetNextItemParam(1, 1, &v); // other lists have their own store
    EXPECT_EQ(v, 0);
    int id = -1;
    lists.GetNextItemId(0, &id);
    EXPECT_EQ(id, 5);
}

// The word is 0x10000000 | (list % 16) << 24 | code. For example, list 17 gives 1, so 0x11000000 |
// 0x60E. The item structure has a fixed size of 396 bytes.
TEST(ListedCommand, WordAndItemLayout) {
    EXPECT_EQ(ListedCommandWord(2, 0x302), 0x12000302u);
    EXPECT_EQ(ListedCommandWord(15, 0x400), 0x1F000400u);
    EXPECT_EQ(ListedCommandWord(17, 0x60E), 0x1100060Eu); // list taken modulo 16
    EXPECT_EQ(sizeof(LmCommandItem), 396u);
}
