// How the plot panel draws: the two charts' texts, extents and colours and the style of each of
// the nineteen series. Plain data, shared by the window and the CLI's plot export.
#pragma once

#include <array>

#include "core/series.h"

namespace ss {

// The colours of the components, as the resistivity chart's title gives them.
namespace colors {
constexpr Rgb kGreen{0, 128, 0};     // xx
constexpr Rgb kBlue{0, 0, 255};      // xy
constexpr Rgb kRed{255, 0, 0};       // yx
constexpr Rgb kPurple{128, 0, 128};  // yy
constexpr Rgb kGray{128, 128, 128};  // rotation angles, TEMIX data
constexpr Rgb kBlack{0, 0, 0};       // reference curve
constexpr Rgb kMoneyGreen{192, 220, 192};
}  // namespace colors

enum class MarkerShape { kNone, kRectangle, kCircle, kCross };

struct SeriesStyle {
  SeriesId id;
  int chart;  // 1 = resistivity chart Chart1, 2 = phase chart Chart2
  Rgb color;
  bool lines;
  MarkerShape marker;
  int half_size;  // a marker spans 2 * half_size + 1 pixels across and down
  int outline;    // width in pixels of the marker's outline pen
};

// In order of creation: each chart draws its series in this order.
inline constexpr std::array<SeriesStyle, kSeriesCount> kSeriesStyles = {{
    {SeriesId::kTemix, 1, colors::kGray, true, MarkerShape::kRectangle, 2, 2},
    {SeriesId::kReference, 1, colors::kBlack, true, MarkerShape::kCircle, 2, 3},
    {SeriesId::kRhoXX, 1, colors::kGreen, false, MarkerShape::kCircle, 1, 1},
    {SeriesId::kRhoXY, 1, colors::kBlue, false, MarkerShape::kCircle, 2, 1},
    {SeriesId::kRhoYX, 1, colors::kRed, false, MarkerShape::kCross, 2, 1},
    {SeriesId::kRhoYY, 1, colors::kPurple, false, MarkerShape::kCircle, 1, 1},
    {SeriesId::kAdjRhoXX, 1, colors::kGreen, true, MarkerShape::kNone, 0, 0},
    {SeriesId::kAdjRhoXY, 1, colors::kBlue, true, MarkerShape::kNone, 0, 0},
    {SeriesId::kAdjRhoYX, 1, colors::kRed, true, MarkerShape::kNone, 0, 0},
    {SeriesId::kAdjRhoYY, 1, colors::kPurple, true, MarkerShape::kNone, 0, 0},
    {SeriesId::kRotation, 2, colors::kGray, false, MarkerShape::kRectangle, 1, 1},
    {SeriesId::kPhsXX, 2, colors::kGreen, false, MarkerShape::kCircle, 1, 1},
    {SeriesId::kPhsXY, 2, colors::kBlue, false, MarkerShape::kCircle, 2, 1},
    {SeriesId::kPhsYX, 2, colors::kRed, false, MarkerShape::kCross, 2, 1},
    {SeriesId::kPhsYY, 2, colors::kPurple, false, MarkerShape::kCircle, 1, 1},
    {SeriesId::kAdjPhsXX, 2, colors::kGreen, true, MarkerShape::kNone, 0, 0},
    {SeriesId::kAdjPhsXY, 2, colors::kBlue, true, MarkerShape::kNone, 0, 0},
    {SeriesId::kAdjPhsYX, 2, colors::kRed, true, MarkerShape::kNone, 0, 0},
    {SeriesId::kAdjPhsYY, 2, colors::kPurple, true, MarkerShape::kNone, 0, 0},
}};

// The style of a series, from the table above.
constexpr const SeriesStyle& SeriesStyleOf(SeriesId id) {
  return kSeriesStyles[static_cast<std::size_t>(id)];
}

// The reference's marks on the resistivity chart (drawn below the nineteen series): the model's
// curve beyond the TEM data's reach in gray, with hollow circles; the 95% band in light gray.
struct MarkStyle {
  MarkId id;
  Rgb color;
  bool lines;
  MarkerShape marker;
  int half_size;
  int outline;
  bool dashed;
};
inline constexpr Rgb kLightGray{176, 176, 176};
inline constexpr std::array<MarkStyle, kMarkSeriesCount> kMarkStyles = {{
    {MarkId::kReferenceBeyondReach, colors::kGray, true, MarkerShape::kCircle, 2, 1, true},
    {MarkId::kReferenceLow, kLightGray, true, MarkerShape::kNone, 0, 0, false},
    {MarkId::kReferenceHigh, kLightGray, true, MarkerShape::kNone, 0, 0, false},
}};

// A chart's place on the Plots tab, in pixels.
struct ChartPlace {
  int left, top, width, height;
};

struct ChartStyle {
  ChartPlace place;  // Chart2 overlaps the right 8 pixels of Chart1 and is drawn above it
  const char* title;
  const char* foot;  // nullptr: the foot band is hidden
  const char* bottom_axis_title;
  const char* left_axis_title;
  double xmin, xmax, ymin, ymax;
  Rgb plot_background;
};

inline constexpr Rgb kCream{255, 251, 240};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kSilver{192, 192, 192};  // grid lines

inline constexpr ChartStyle kChart1Style = {
    {4, 2, 744, 604},
    "Apparent resistivity vs T,  blue:xy, red:yx, green:xx, purple:yy, black:TDEM, "
    "markers:original, lines:corrected.",
    "MT tensors are aligned to the tabulated rotation angles in the EDI file. e.g the gray "
    "points in the phase plots",
    "log(T, second)",
    "Log(Apparent resistivity, ohm.m)",
    -4,
    4,
    -3,
    3,
    kCream};

inline constexpr ChartStyle kChart2Style = {{740, 2, 264, 368},
                                            " Phase vs T",
                                            nullptr,
                                            "log(T, second)",
                                            "phase, degree",
                                            -4,
                                            4,
                                            -180,
                                            180,
                                            kWhite};

}  // namespace ss
