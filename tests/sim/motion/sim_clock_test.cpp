/*
 * Tests the clock the motion simulation reads. In its default virtual mode, take() hands out the
 * time advanced since the last take, plus a fixed step per call when one is set, and drops
 * negative or non-finite values. Steady mode ignores advance and never returns a negative time.
 */
#include "SimClock.h"

#include <gtest/gtest.h>

#include <limits>

using axiora::sim::SimClock;

TEST(SimClock, VirtualHandsOutAdvancedTimeOnce) {
  SimClock c;
  EXPECT_EQ(c.take(), 0.0);
  c.advance(0.25);
  c.advance(0.5);
  EXPECT_DOUBLE_EQ(c.take(), 0.75);
  EXPECT_EQ(c.take(), 0.0);
  EXPECT_DOUBLE_EQ(c.now(), 0.75);
}

TEST(SimClock, VirtualFixedStepPerRequest) {
  SimClock c;
  c.setFixedStep(0.01);
  EXPECT_DOUBLE_EQ(c.take(), 0.01);
  c.advance(1);
  EXPECT_DOUBLE_EQ(c.take(), 1.01);
  // now() also counts the fixed step of each take: 0.01 + 1 + 0.01 = 1.02.
  EXPECT_DOUBLE_EQ(c.now(), 1.02);
}

TEST(SimClock, VirtualIgnoresBadValues) {
  SimClock c;
  c.advance(-1);
  c.advance(std::numeric_limits<double>::quiet_NaN());
  c.setFixedStep(std::numeric_limits<double>::infinity());
  EXPECT_EQ(c.fixedStep(), 0.0);
  EXPECT_EQ(c.take(), 0.0);
}

TEST(SimClock, SteadyNeverGoesBackAndIgnoresAdvance) {
  SimClock c(SimClock::Mode::Steady);
  c.advance(100);
  const double a = c.take();
  EXPECT_GE(a, 0.0);
  EXPECT_LT(a, 50.0);
  EXPECT_GE(c.take(), 0.0);
}
