// The window's state as the tests drive it: the sample files, the actions from reading a
// sounding to "Adjust !", and a snapshot of what an action may change.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/form_state.h"

namespace ss::testing {

std::string HalfSpaceEdiPath();  // tests/data/halfspace.edi: 30 frequencies, shifted
std::string SiteEdiPath();       // data/sample/site.edi, the bundled sounding
std::string SiteModelPath();     // data/sample/site.mod, its layered model

// "Get MT  tensor" on the EDI text, then "Get TDEM model" on the model text, given as the views'
// lines or as files to open in them. Returns the first message that stops them (the error
// box's text or the status), "" when both did their work.
std::string ReadSounding(FormState& s, const TextLines& edi, const TextLines& model);
std::string OpenSounding(FormState& s, const std::string& edi_path, const std::string& model_path);

// Then the slider to points and the selector to tie (each left alone when 0) and "Adjust !".
std::string AdjustAt(FormState& s, int points, int tie);

// Both in one.
std::string ReadAndAdjust(FormState& s, const TextLines& edi, const TextLines& model,
                          int points = 0, int tie = 0);
std::string OpenAndAdjust(FormState& s, const std::string& edi_path, const std::string& model_path,
                          int points = 0, int tie = 0);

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
