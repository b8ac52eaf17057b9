// A snapshot of what a window action may change, to check that an action that fails changes
// nothing but the status message. Free of the test framework, so that the fuzz targets use it too.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/form_state.h"

namespace ss::testing {

// The revision of each of the nineteen series.
std::vector<std::uint64_t> SeriesRevisions(const FormState& s);

// Everything an action may change but the EDI view and the status message, to compare before
// and after an action that must change nothing else.
struct StateSnapshot {
  explicit StateSnapshot(const FormState& s);
  // The names of the parts that differ from before, "" when none.
  std::string ChangedSince(const StateSnapshot& before) const;

  std::array<int, 5> counts;  // nfreq, nref, nmodel, ntem, adjpoint
  RowArray<double> freq, zrot, zxyreal;
  RowArray<extended> rhoxy;
  DArray model, refrho;
  std::array<int, 3> trackbar, updown;
  std::string label1;
  bool button2;
  std::array<std::uint64_t, 3> views;  // revisions of the TEMIX, model and corrected views
  std::vector<std::uint64_t> series;
};

}  // namespace ss::testing
