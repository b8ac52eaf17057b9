// The layers of a build without Qt: none, so the command line has no PNG pictures of its own.
#include "plot/plot_layers.h"

namespace ss {

const PlotLayers* BuiltPlotLayers() {
  return nullptr;
}

}  // namespace ss
