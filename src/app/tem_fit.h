// What the picture of a TEM inversion shows: the transients measured and the model's fit, and
// the model itself with its depth of investigation.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "inversion/tem_inversion.h"
#include "series/picture_format.h"

namespace ss {

struct TemFitPicture {
  std::string title;  // "TEM100.AVG station 100: smooth inversion, chi^2/N 1.2"
  // The gates used: s, V/(A m^2), relative standard error, the model's prediction.
  std::vector<double> time, observed, error, predicted;
  // The gates measured but left out of the fit (s, V/(A m^2)).
  std::vector<double> left_out_time, left_out_value;
  std::vector<double> rho;        // ohm.m, top down, the basement last
  std::vector<double> thickness;  // m, one fewer
  double doi = 0;                 // m, the depth of investigation
  // Other earths that fit the data as well (the smooth model's few-layer alternatives).
  std::vector<TemEarth> alternatives;
};

// The picture of an inversion's result, titled title; with measured, the sounding it was made
// from, the gates it left out too.
TemFitPicture FitPictureOf(const TemInversionResult& result, std::string title,
                           const TemSounding* measured = nullptr);

// Draws the picture into bytes of the format; the message that stops it otherwise. Provided by
// the plotting library, which needs Qt.
using TemPlotRenderer = std::function<std::optional<std::string>(
    const TemFitPicture& picture, PictureFormat format, std::string& bytes)>;

}  // namespace ss
