// The inputs of each site's correction from the options of correct, by the rules the window uses
// (app/site_inputs.h): the sounding read (tidied as asked), its reference (a layered model per
// site, TEM apparent resistivity or TEM transients read once for the run), the method, the
// reference points and the tie point.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/site_inputs.h"
#include "app/survey.h"
#include "cli/cli.h"
#include "cli/common.h"
#include "cli/survey_report.h"
#include "cli/tem_stations.h"

namespace ss {

// What correct is asked of a site's reference and method.
struct CorrectRequest {
  std::string model;  // --model: every site's layered model ("" for the .mod beside each)
  std::string tem;    // --tem: TEM apparent resistivity
  // --tem-data: TEM transients, inverted into the reference model (one file or several, the
  // stations of all taken together).
  std::vector<std::string> tem_data;
  std::string tem_station;
  std::string tem_frequency;
  double tem_radius = 0;  // m: a site takes the nearest station within this distance
  int layers = 0;         // the inversion: 0 smooth, else this many layers
  int threads = 0;        // the inversion of the stations: 0 every core
  std::optional<CorrectionMethod> method;  // --method scalar or tensor
  std::optional<int> points;
  std::optional<int> at;
  bool at_auto = false;
  TidyMode tidy = TidyMode::kAuto;

  // The method asked for: the scalar method, or the tensor tie when --method tensor, --at or
  // --points asks for one (at the best point with --at auto); nothing for the default.
  std::optional<CorrectionMethod> Asked() const;
};

// The layered model of a site: --model, or the .mod file beside it with the same stem.
std::string ModelFor(const CorrectRequest& request, const std::string& site);

// What the sites of a run share, read once before the first site: the TEM apparent resistivity
// of --tem, or the transients of --tem-data with each site's station and each station a site
// takes inverted once (side by side on every core).
struct SharedReferences {
  std::shared_ptr<const LoadedReference> tem;
  TemData tem_data;
  TemInversionOptions invert;
  std::vector<StationPairing> pairing;  // per site, for --tem-data
  std::vector<std::string> notes;       // what the reading said, for stderr
};

// Reads them for sites; fails with the message that stops it (the file it names is the TEM file).
std::optional<std::string> ReadSharedReferences(const CorrectRequest& request,
                                                const std::vector<std::string>& sites,
                                                SharedReferences& out);

// What stops a site: the file to name and the message.
struct SiteFailureText {
  std::string file;
  std::string message;
};

// The inputs of site (index in the run) from the request: its sounding read with env (tidied as
// request says; the reader's messages on env.err), its reference, the method chosen, the
// reference points and the tie point. Fills what the report shows of them into row (its
// reference, station and the inversion's fit, the method, notes). Fails with what stops it.
std::optional<SiteFailureText> SiteInputsFor(const CorrectRequest& request,
                                             const SharedReferences& shared, std::size_t index,
                                             const std::string& site, CliEnv& env, SiteInputs& out,
                                             SiteRow& row);

}  // namespace ss
