// The window's state as the tests drive it: the sample files, the actions from reading a
// sounding to "Adjust !", and a snapshot of what an action may change.
#pragma once

#include <string>

#include "app/form_state.h"
#include "common/state_snapshot.h"

namespace ss::testing {

std::string HalfSpaceEdiPath();  // tests/data/halfspace.edi: 30 frequencies, shifted
std::string SiteEdiPath();       // data/sample/site.edi, the bundled sounding
std::string SiteModelPath();     // data/sample/site.mod, its layered model

// TEM data over the bundled site's model, as TEM data files hold them: apparent resistivity as
// two columns (time in ms against ohm.m: the model's MT curve at time / 194), and transients of
// a 100 m square loop at 25 gates from 10 us to 10 ms with 2% errors, as our transient text.
std::string SiteTemColumnsText();
std::string SiteTransientText();

// "Get MT  tensor" on the EDI text, then "Get TDEM model" on the model text, given as the views'
// lines or as files to open in them. Returns the first message that stops them (the error
// box's text or the status), "" when both did their work.
std::string ReadSounding(FormState& s, const TextLines& edi, const TextLines& model);
std::string OpenSounding(FormState& s, const std::string& edi_path, const std::string& model_path);

// Then the slider to points and the selector to tie (each left alone when 0) and "Adjust !"
// ("" when it corrected, whatever it said).
std::string AdjustAt(FormState& s, int points, int tie);

// Both in one.
std::string ReadAndAdjust(FormState& s, const TextLines& edi, const TextLines& model,
                          int points = 0, int tie = 0);
std::string OpenAndAdjust(FormState& s, const std::string& edi_path, const std::string& model_path,
                          int points = 0, int tie = 0);

}  // namespace ss::testing
