// The reference of a site, read from its file the same way by the window's "Get TDEM model" and by
// the command line: a layered model, TEM apparent resistivity, or TEM transients inverted into a
// layered model; with what it was read from (the file, the station) and, for transients, the
// inversion that made it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/tem_sounding.h"
#include "correction/site_correction.h"
#include "inversion/tem_inversion.h"
#include "io/tem/tem_file_kind.h"
#include "io/text_lines.h"

namespace ss {

// How the reference file is read: as a layered model, as TEM apparent resistivity against time,
// or as TEM transients inverted into a smooth model or into a few layers.
enum class ReferenceSource { kLayeredModel, kTemResistivity, kTemSmooth, kTemFewLayers };

// The reading of a file that holds kind.
ReferenceSource SourceOf(TemFileKind kind);

// What to read from the reference file.
struct ReferenceRequest {
  ReferenceSource source = ReferenceSource::kLayeredModel;
  std::string station;    // TEM data: the station ("" for the file's only one)
  std::string frequency;  // TEM data: a Zonge base frequency in Hz ("" for any)
  int layers = 0;         // kTemFewLayers: layers, the basement included (0: the default 3)
};

// A reference read for a site.
struct LoadedReference {
  SiteReference reference;  // what the correction ties to; its name is the one records give
  std::string path;         // the file it was read from
  ReferenceSource source = ReferenceSource::kLayeredModel;
  std::string station;             // TEM data: the station read ("" when the file names none)
  std::vector<std::string> notes;  // what the reader and the inversion said of it
  // TEM transients: as read, the inversion that made the reference, and how it was asked for.
  std::optional<TemSounding> transients;
  std::optional<TemInversionResult> inversion;
  TemInversionOptions inversion_options;
};

// Reads the reference from the lines of the file at path (mde: the lines of the .mde file beside a
// Zonge AVG file, empty when there is none) as request says, inverting transients with InvertTem.
// Fails with the message that stops it, out unchanged: a file that does not hold what the request
// reads, a model with a resistivity or thickness of 0 or below, an inversion that fails.
std::optional<std::string> LoadSiteReference(const std::string& path, const TextLines& lines,
                                             const TextLines& mde, const ReferenceRequest& request,
                                             LoadedReference& out);

// The reference of transients already inverted (the command line inverts a survey's stations side
// by side): what LoadSiteReference gives for them.
LoadedReference InvertedReference(const std::string& path, TemSounding transients,
                                  std::vector<std::string> notes, TemInversionResult inversion,
                                  const TemInversionOptions& options);

// The options of the inversion that request asks for.
TemInversionOptions InversionOptionsFor(const ReferenceRequest& request);

// "smooth inversion, chi^2/N 1.23 after 9 iterations, depth of investigation 340 m" (the kind
// named as options say).
std::string InversionSummary(const TemInversionResult& r, const TemInversionOptions& options);

}  // namespace ss
