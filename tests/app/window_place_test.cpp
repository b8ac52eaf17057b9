/*
 * Checks that a window keeps its fixed place if it fits the available area, and is otherwise
 * moved, each axis on its own and without resizing.
 */
#include "app/window_place.h"

#include <gtest/gtest.h>

namespace ss {
namespace {

// The window's frame at its fixed place (322, 142), about 1025 x 690 with a title bar.
TEST(PlaceOnScreen, KeepsTheFixedPlaceWhenItFitsAndMovesTheWindowOntoTheScreenOtherwise) {
  // Worked for 1366x728: the right edge 322 + 1025 = 1347 fits, so left stays; the bottom 142 +
  // 690 = 832 does not, so top becomes 728 - 690 = 38. Where the window is larger than the area,
  // the left or top edge wins.
  const ScreenRect frame{322, 142, 1025, 690};
  struct Case {
    const char* name;
    ScreenRect available;
    int left, top;
  } cases[] = {
      {"1920x1080 with a 40-pixel panel: stays", {0, 0, 1920, 1040}, 322, 142},
      {"1366x768 with a panel: up to the bottom edge", {0, 0, 1366, 728}, 322, 38},
      {"1280x800 panel at the top: fits across, up", {0, 28, 1280, 772}, 255, 110},
      {"1024x768: wider, so at the left edge", {0, 0, 1024, 768}, 0, 78},
      {"800x600: larger both ways, top-left corner", {0, 0, 800, 600}, 0, 0},
      {"second screen to the right", {1920, 0, 1600, 900}, 1920, 142},
      {"screen above and left of the origin: to its far corner",
       {-1600, -900, 1600, 900},
       -1025,
       -690},
  };
  for (const Case& c : cases) {
    const ScreenRect placed = PlaceOnScreen(frame, c.available);
    EXPECT_EQ(placed.left, c.left) << c.name;
    EXPECT_EQ(placed.top, c.top) << c.name;
    EXPECT_EQ(placed.width, frame.width) << c.name;  // the size is never changed
    EXPECT_EQ(placed.height, frame.height) << c.name;
  }
}

}  // namespace
}  // namespace ss
