// Where the main window goes on the screen: its fixed place when it fits there, else onto the
// part of the screen that windows may use.
#pragma once

#include <algorithm>

namespace ss {

struct ScreenRect {
  int left = 0, top = 0, width = 0, height = 0;
};

// The top-left corner for a window whose frame (title bar and border included) is frame when put
// at its fixed place, on a screen whose usable area is available: the fixed place when the whole
// frame lies inside the area; otherwise the frame moved by the least distance that brings it
// inside, and, when it is wider or taller than the area, to the area's left or top edge, so that
// the title bar and the top-left controls stay reachable.
inline ScreenRect PlaceOnScreen(const ScreenRect& frame, const ScreenRect& available) {
  const auto axis = [](int start, int size, int area_start, int area_size) {
    if (size >= area_size) return area_start;
    return std::clamp(start, area_start, area_start + area_size - size);
  };
  return {axis(frame.left, frame.width, available.left, available.width),
          axis(frame.top, frame.height, available.top, available.height), frame.width,
          frame.height};
}

}  // namespace ss
