// Reading a site's reference from its file.
#include "app/site_reference.h"

#include <filesystem>

#include "core/number_text.h"
#include "io/model_reader.h"
#include "io/tem/tem_reference.h"

namespace ss {

namespace {

// An empty path stands for a model that came from no file and is named "the model view"; otherwise
// the directories are dropped, so data/a.mod is shown as a.mod.
std::string FileName(const std::string& path) {
  return path.empty() ? std::string("the model view")
                      : std::filesystem::path(path).filename().string();
}

// Reading and checking work on a local model and both come before the first write to out, so a
// model that fails either leaves out as it was. The caller sets path and source.
std::optional<std::string> LoadLayeredModel(const std::string& path, const TextLines& lines,
                                            LoadedReference& out) {
  LayeredModel read;
  if (auto error = ReadLayeredModel(lines, read)) return error;
  if (auto error = CheckLayeredModel(read)) return error;
  out.reference.kind = ReferenceKind::kModel;
  out.reference.name = "TDEM model: " + FileName(path);
  out.reference.model = std::move(read.model);
  out.reference.nmodel = read.nmodel;
  return std::nullopt;
}

std::optional<std::string> LoadTemResistivity(const std::string& path, const TextLines& lines,
                                              const TextLines& mde, const ReferenceRequest& request,
                                              LoadedReference& out) {
  TemReference tem;
  // The choice of station and frequency comes from the request; an error returns before out is
  // touched.
  if (auto error =
          ReadTemReference(lines, AvgChoice{request.station, request.frequency, ""}, tem, mde)) {
    return error;
  }
  out.reference.kind = ReferenceKind::kTemResistivity;
  out.reference.name = "TEM data: " + FileName(path) + " (" + tem.form + ")";
  out.reference.period = std::move(tem.period);
  out.reference.rho = std::move(tem.rho);
  out.notes = std::move(tem.notes);
  out.station = request.station;
  return std::nullopt;
}

}  // namespace

// The few-layer source is not among the results, since it depends on what is asked for and not on
// the file. Kinds without a case of their own are read as a layered model.
ReferenceSource SourceOf(TemFileKind kind) {
  switch (kind) {
    case TemFileKind::kTemix:
    case TemFileKind::kColumns:
      return ReferenceSource::kTemResistivity;
    case TemFileKind::kZongeAvg:
    case TemFileKind::kTransientText:
      return ReferenceSource::kTemSmooth;
    default:
      return ReferenceSource::kLayeredModel;
  }
}

TemInversionOptions InversionOptionsFor(const ReferenceRequest& request) {
  TemInversionOptions options;
  // A layer count above 0 is enough to choose few layers: kTemSmooth with layers 4 gives a
  // four-layer inversion. kTemFewLayers with layers 0 keeps the count TemInversionOptions starts
  // with.
  if (request.source == ReferenceSource::kTemFewLayers || request.layers > 0) {
    options.kind = TemInversionKind::kFewLayers;
    if (request.layers > 0) options.few_layers = request.layers;
  }
  return options;
}

std::optional<std::string> LoadSiteReference(const std::string& path, const TextLines& lines,
                                             const TextLines& mde, const ReferenceRequest& request,
                                             LoadedReference& out) {
  // Everything is gathered in a local reference and moved to out at the end, so each error return
  // leaves the caller's reference unchanged.
  LoadedReference read;
  read.path = path;
  read.source = request.source;
  switch (request.source) {
    case ReferenceSource::kLayeredModel:
      if (auto error = LoadLayeredModel(path, lines, read)) return error;
      break;
    case ReferenceSource::kTemResistivity:
      if (auto error = LoadTemResistivity(path, lines, mde, request, read)) return error;
      break;
    case ReferenceSource::kTemSmooth:
    case ReferenceSource::kTemFewLayers: {
      TemSounding sounding;
      std::vector<std::string> notes;
      if (auto error = ReadTemTransients(
              lines, mde, AvgChoice{request.station, request.frequency, ""}, sounding, notes)) {
        return error;
      }
      const TemInversionOptions options = InversionOptionsFor(request);
      TemInversionResult result;
      if (auto error = InvertTem(sounding, options, result)) {
        return "the TEM inversion failed: " + *error;
      }
      // This replaces the whole of read, including the path and source set above, and takes over
      // the sounding, notes and result, which must not be used after it.
      read = InvertedReference(path, std::move(sounding), std::move(notes), std::move(result),
                               options);
      // InvertedReference derives the source from the kind of inversion, so the requested one is
      // put back: kTemSmooth with layers 3 would otherwise be recorded as kTemFewLayers.
      read.source = request.source;
      break;
    }
  }
  out = std::move(read);
  return std::nullopt;
}

// Transients and inversion are taken by value so that they can be moved into the result. The moves
// come last, because the station, the name, the model and the notes are all taken from them first.
LoadedReference InvertedReference(const std::string& path, TemSounding transients,
                                  std::vector<std::string> notes, TemInversionResult inversion,
                                  const TemInversionOptions& options) {
  LoadedReference out;
  out.path = path;
  out.source = options.kind == TemInversionKind::kSmooth ? ReferenceSource::kTemSmooth
                                                         : ReferenceSource::kTemFewLayers;
  out.station = transients.station;
  out.reference.kind = ReferenceKind::kTemInversion;
  out.reference.name = "TEM data: " + FileName(path) +
                       (out.station.empty() ? std::string() : " station " + out.station) + " (" +
                       InversionSummary(inversion, options) + ")";
  out.reference.tem = ModelOf(inversion);
  out.reference.model = inversion.model.model;
  out.reference.nmodel = inversion.model.nmodel;
  // The prefixes tell the reader's notes from the inversion's once both stand in one list, the
  // reader's first.
  for (const auto& note : notes) out.notes.push_back("TEM data: " + note);
  for (const auto& note : inversion.notes) out.notes.push_back("TEM inversion: " + note);
  out.transients = std::move(transients);
  out.inversion = std::move(inversion);
  out.inversion_options = options;
  return out;
}

// The layer count is the one asked for in options; the fit, iterations and depth come from the
// result.
std::string InversionSummary(const TemInversionResult& r, const TemInversionOptions& options) {
  const std::string kind = options.kind == TemInversionKind::kSmooth
                               ? "smooth inversion"
                               : std::to_string(options.few_layers) + "-layer inversion";
  return kind + ", chi^2/N " + GeneralText(r.chi2, 3) + " after " + std::to_string(r.iterations) +
         " iterations, depth of investigation " + FixedText(r.doi, 0) + " m";
}

}  // namespace ss
