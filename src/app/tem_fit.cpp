// The picture of a TEM inversion from its result.
#include "app/tem_fit.h"

#include <algorithm>

namespace ss {

// Copies a TEM inversion's result into the vectors a plot needs and, when the measured sounding is
// given, adds the gates that the inversion did not use.
TemFitPicture FitPictureOf(const TemInversionResult& result, std::string title,
                           const TemSounding* measured) {
  TemFitPicture p;
  p.title = std::move(title);
  p.time = result.time;
  p.observed = result.observed;
  p.error = result.error;
  p.predicted = result.predicted;
  p.rho = result.earth.rho;
  p.thickness = result.earth.thickness;
  p.doi = result.doi;
  p.alternatives = result.alternatives;
  if (measured != nullptr) {
    for (std::size_t i = 0; i < measured->time.size() && i < measured->dbdt.size(); ++i) {
      // Times are compared exactly, so the result must carry the measured values unchanged; a
      // rescaled or rounded time would count as left out.
      const bool used =
          std::find(result.time.begin(), result.time.end(), measured->time[i]) != result.time.end();
      if (used) continue;
      p.left_out_time.push_back(measured->time[i]);
      p.left_out_value.push_back(measured->dbdt[i]);
    }
  }
  return p;
}

}  // namespace ss
