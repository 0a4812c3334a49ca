/*
 * Checks the quen conversions between axis lists, per-position flag lists and 32-bit axis masks.
 * An axis of 32 or more throws DeviceFault with code 87, after earlier entries have already set
 * their bits.
 */
#include "AxisMask.h"
#include "WinError.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One case: the axes passed, the mask expected afterwards and whether a throw is expected.
struct MaskCase {
    std::vector<int32_t> axes;
    uint32_t mask;
    bool raises;
};

TEST(AxisMask, AxisListSetsOneBitPerAxis) {
    const MaskCase cases[] = {
        {{0}, 0x1, false},
        {{31, 0, 31}, 0x80000001u, false},
        {{-1}, 0x80000000u, false}, // negative entries are taken modulo 32
        {{3, 35}, 0x8, true},       // bit 3 stays set when 35 is refused
        {{32, 1}, 0x0, true},
    };
    for (const auto& c : cases) {
        // The mask is compared even after a throw: for {32, 1} the 32 is refused before the 1 is
        // read, so no bit is set.
        uint32_t mask = 0;
        bool raised = false;
        try {
            EXPECT_EQ(quen::AxisListToMask(static_cast<int>(c.axes.size()), c.axes.data(), &mask), 1);
        } catch (const quen::DeviceFault& f) {
            raised = true;
            EXPECT_EQ(f.code, 87u);
        }
        EXPECT_EQ(raised, c.raises) << c.axes.size();
        EXPECT_EQ(mask, c.mask);
    }
}

TEST(AxisMask, FlagListBitsBelongToListPositions) {
    const int32_t flags[] = {0, 1};
    uint32_t mask = 0;
    EXPECT_EQ(quen::FlagListToMask(2, flags, &mask), 1);
    EXPECT_EQ(mask, 0x2u); // for axes {5, 9}: bit 1, not bit 9
    // Only the entry equal to 1, at position 2, sets a bit; the 2 and the -1 set none.
    const int32_t odd[] = {2, -1, 1};
    mask = 0;
    quen::FlagListToMask(3, odd, &mask);
    EXPECT_EQ(mask, 0x4u);
}

TEST(AxisMask, MaskBackToLists) {
    int32_t list[32] = {};
    int32_t count = -1;
    EXPECT_EQ(quen::MaskToAxisList(0x80000005u, &count, list), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ((std::vector<int32_t>(list, list + 3)), (std::vector<int32_t>{0, 2, 31}));
    int32_t flags[4] = {9, 9, 9, 9};
    // Only the first three slots are written; the fourth keeps its 9.
    EXPECT_EQ(quen::MaskToFlagList(0x5, 3, flags), 1);
    EXPECT_EQ((std::vector<int32_t>(flags, flags + 4)), (std::vector<int32_t>{1, 0, 1, 9}));
}

} // namespace
