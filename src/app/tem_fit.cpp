// The picture of a TEM inversion from its result.
#include "app/tem_fit.h"

namespace ss {

TemFitPicture FitPictureOf(const TemInversionResult& result, std::string title) {
  TemFitPicture p;
  p.title = std::move(title);
  p.time = result.time;
  p.observed = result.observed;
  p.error = result.error;
  p.predicted = result.predicted;
  p.rho = result.earth.rho;
  p.thickness = result.earth.thickness;
  p.doi = result.doi;
  return p;
}

}  // namespace ss
