#include "app/controls.h"

#include <gtest/gtest.h>

namespace ss {
namespace {

TEST(TrackBar, KeepsPositionInRangeAndLowersMinimum) {
  TrackBarModel t;
  EXPECT_EQ(t.min(), 0);
  EXPECT_EQ(t.max(), 10);
  EXPECT_EQ(t.position(), 0);
  t.SetMin(1);
  t.SetMax(10);
  EXPECT_EQ(t.position(), 1);
  t.SetPosition(4);
  EXPECT_EQ(t.position(), 4);
  t.SetMax(3);  // nine frequencies
  EXPECT_EQ(t.position(), 3);
  t.SetMin(1);
  t.SetMax(0);  // one or two frequencies
  EXPECT_EQ(t.min(), 0);
  EXPECT_EQ(t.max(), 0);
  EXPECT_EQ(t.position(), 0);
  t.SetPosition(40);
  EXPECT_EQ(t.position(), 0);
}

TEST(UpDown, MovesByOneWithoutWrapping) {
  UpDownModel u;
  EXPECT_EQ(u.position(), 1);
  u.Step(+1);
  EXPECT_EQ(u.position(), 1);  // maximum 1
  u.SetMax(4);
  u.Step(+1);
  u.Step(+1);
  u.Step(+1);
  u.Step(+1);
  EXPECT_EQ(u.position(), 4);
  u.SetMax(2);
  EXPECT_EQ(u.position(), 2);  // stays within the new range
  u.Step(-1);
  u.Step(-1);
  EXPECT_EQ(u.position(), 1);
  u.SetMax(0);  // an empty reference curve: the position stays at the minimum
  EXPECT_EQ(u.position(), 1);
  u.SetMax(100000);
  u.SetPosition(100000);
  EXPECT_EQ(u.position(), 32767);
}

}  // namespace
}  // namespace ss
