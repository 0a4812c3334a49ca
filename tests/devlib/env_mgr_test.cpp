// The per-axis unit table.
#include "QuenRTEXEnvMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using quen::CQuenRTEXEnvMgr;

// A fresh manager holds a factor of 1.0 for both unit distance and unit speed on every axis below
// kAxes, and the getters report success as 1.
TEST(EnvMgr, StartsOneToOneWithTheInPositionCheckOff) {
    CQuenRTEXEnvMgr env;
    for (int axis = 0; axis < CQuenRTEXEnvMgr::kAxes; ++axis) {
        double d = 0, s = 0;
        EXPECT_EQ(env.GetUnitDist(axis, &d), 1);
        EXPECT_EQ(env.GetUnitSpeed(axis, &s), 1);
        EXPECT_EQ(d, 1.0);
        EXPECT_EQ(s, 1.0);
        EXPECT_EQ(env.InPositionCheck(axis), 0);
    }
}

TEST(EnvMgr, StoresAnyFactorForThatAxisOnly) {
    // Zero, a negative factor and a huge factor are all stored exactly as given, so the setters
    // apply no range check.
    const double values[] = {0.0, -2.5, 1e300, 100.0};
    for (double v : values) {
        CQuenRTEXEnvMgr env;
        EXPECT_EQ(env.SetUnitDist(3, v), 1);
        EXPECT_EQ(env.SetUnitSpeed(31, v), 1);
        EXPECT_EQ(env.UnitDist(3), v);
        EXPECT_EQ(env.UnitSpeed(31), v);
        // The neighbouring axes keep 1.0, so each setter changes only its own axis's entry.
        EXPECT_EQ(env.UnitDist(2), 1.0);
        EXPECT_EQ(env.UnitSpeed(3), 1.0);
    }
}

TEST(EnvMgr, InPositionCheckPerAxis) {
    CQuenRTEXEnvMgr env;
    env.SetInPositionCheck(7, 1);
    EXPECT_EQ(env.InPositionCheck(7), 1);
    EXPECT_EQ(env.InPositionCheck(6), 0);
}
