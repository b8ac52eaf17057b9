// A site's inputs from the options of correct.
#include "cli/correct_inputs.h"

#include <algorithm>
#include <filesystem>

#include "app/survey.h"
#include "io/tem/tem_file_kind.h"
#include "io/tem/tem_words.h"

namespace ss {

namespace fs = std::filesystem;

namespace {

// Reads --tem once: its apparent resistivity serves every site.
std::optional<std::string> ReadTemResistivity(const CorrectRequest& r, SharedReferences& out) {
  TextLines lines, mde;
  // The message goes back without the file's name, which the caller adds. The same holds for a
  // single --tem-data file in ReadStations.
  if (auto error = LoadTemFiles(r.tem, lines, mde)) return error;
  ReferenceRequest request;
  request.source = ReferenceSource::kTemResistivity;
  request.station = r.tem_station;
  request.frequency = r.tem_frequency;
  auto read = std::make_shared<LoadedReference>();
  if (auto error = LoadSiteReference(r.tem, lines, mde, request, *read)) return error;
  // The notes are copied before read is moved into out.tem, after which read is null.
  for (const auto& note : read->notes) out.notes.push_back(note);
  out.tem = std::move(read);
  return std::nullopt;
}

// The stations of the --tem-data files: each file read once (a file of one station, our text,
// or every station of a Zonge AVG file); with several files, --tem-station picks among all of
// them.
std::optional<std::string> ReadStations(const CorrectRequest& r, TemData& out) {
  // With one file the loader itself picks the station. With several it is given an empty station
  // and the loop below picks, because a station absent from one file may be in another.
  if (r.tem_data.size() == 1) {
    if (auto error = LoadTemData(r.tem_data.front(), {r.tem_station, r.tem_frequency, ""}, out)) {
      return error;
    }
    for (TemStation& s : out.stations) s.path = r.tem_data.front();
    return std::nullopt;
  }
  for (const std::string& path : r.tem_data) {
    TemData file;
    if (auto error = LoadTemData(path, {"", r.tem_frequency, ""}, file)) {
      // With several files the caller cannot tell which one failed, so the path goes into the
      // message here.
      return path + ": " + CommandLineWords(*error);
    }
    for (TemStation& s : file.stations) {
      // An empty --tem-station keeps every station. Stations of the same name in different files
      // are all kept, in the order the files were given.
      if (!r.tem_station.empty() && !SameNumberOrText(s.sounding.station, r.tem_station)) continue;
      s.path = path;
      out.stations.push_back(std::move(s));
    }
    for (const auto& note : file.notes) out.notes.push_back(path + ": " + note);
  }
  // A station missing from one file is no error; only its absence from all of them is. Asking for
  // station 12 in three files gives "no station 12 in the 3 files of --tem-data".
  if (out.stations.empty()) {
    return "no station " + r.tem_station + " in the " + std::to_string(r.tem_data.size()) +
           " files of --tem-data";
  }
  return std::nullopt;
}

// Reads --tem-data once, pairs each site with its station (PairStation: by the site's DATAID, file
// name or coordinates, or the file's only station) and inverts the stations paired.
std::optional<std::string> ReadTemTransients(const CorrectRequest& r,
                                             const std::vector<std::string>& sites,
                                             SharedReferences& out) {
  if (auto error = ReadStations(r, out.tem_data)) return error;
  ReferenceRequest request;
  request.source = ReferenceSource::kTemSmooth;
  request.layers = r.layers;
  // The options are kept with the shared data because ReferenceFor passes the same ones to
  // InvertedReference when it describes the result.
  out.invert = InversionOptionsFor(request);
  std::vector<StationKeys> stations;
  // The keys follow the order of tem_data.stations, so the index PairStation returns is also an
  // index into that vector. Reordering the stations after this would give sites the wrong ones.
  for (const TemStation& s : out.tem_data.stations) {
    stations.push_back({s.sounding.station, s.sounding.lat, s.sounding.lon});
  }
  std::vector<std::size_t> needed;
  for (const std::string& site : sites) {
    TextLines lines;
    SiteKeys keys;
    keys.stem = fs::path(site).stem().string();
    // A site that cannot be loaded is not an error yet. It is paired by its file name alone, and
    // SiteInputsFor reports the failure when it reads the same file.
    if (!LoadTextFile(site, lines, kMaxInputBytes, true)) {
      keys.dataid = EdiHeadText(lines, "DATAID").value_or("");
      keys.lat = EdiCoordinate(lines, "LAT");
      keys.lon = EdiCoordinate(lines, "LONG");
    }
    StationPairing pairing = PairStation(keys, stations, r.tem_radius);
    // Each station is listed once however many sites take it: sites paired with stations 2, 0 and
    // 2 leave needed as 2, 0, so station 2 is inverted once.
    if (pairing.station &&
        std::find(needed.begin(), needed.end(), *pairing.station) == needed.end()) {
      needed.push_back(*pairing.station);
    }
    // An entry is added for every site, matched or not, because ReferenceFor looks pairings up by
    // the site's place in the run.
    out.pairing.push_back(std::move(pairing));
  }
  for (const auto& note : out.tem_data.notes) out.notes.push_back(note);
  // The inversions wait until every site is paired, so stations no site takes cost nothing. A
  // failed inversion does not stop the run: ReferenceFor finds it in the station and fails only
  // the sites that use it.
  InvertStations(out.tem_data, needed, out.invert, static_cast<unsigned>(r.threads));
  return std::nullopt;
}

// The reference of a site: the run's TEM data, or its layered model.
std::optional<SiteFailureText> ReferenceFor(const CorrectRequest& r, const SharedReferences& shared,
                                            std::size_t index, const std::string& site,
                                            std::shared_ptr<const LoadedReference>& out,
                                            SiteRow& row) {
  // The index must be the site's position in the list given to ReadSharedReferences, since the
  // pairing is stored in that order.
  if (!r.tem_data.empty()) {
    const StationPairing& pairing = shared.pairing[index];
    const std::string files = r.tem_data.size() == 1 ? r.tem_data.front() : "the --tem-data files";
    if (!pairing.station) {
      // A site without a station has one of two reasons: PairStation refused a candidate and says
      // why, or nothing matched. The second message lists the stations so that the user can name
      // one.
      if (!pairing.refusal.empty()) {
        return SiteFailureText{site, pairing.refusal + " (--tem-radius); no other station of " +
                                         files + " matches this site"};
      }
      std::vector<std::string> names;
      for (const TemStation& s : shared.tem_data.stations) names.push_back(s.sounding.station);
      return SiteFailureText{
          site, "no station of " + files + " matches this site by its DATAID, its file name" +
                    (r.tem_radius > 0 ? " or its coordinates" : "") +
                    " (stations: " + NameList(names) + "); name one with --tem-station" +
                    (r.tem_radius > 0 ? "" : ", or give --tem-radius M to match by coordinates")};
    }
    const TemStation& s = shared.tem_data.stations[*pairing.station];
    // The station is put into the row before the checks below, so the report can show it even when
    // its data were refused or its inversion failed.
    row.station = s.sounding.station;
    const std::string file = s.path + " station " + s.sounding.station;
    // A refusal is tested before the missing inversion so that the message gives the real cause.
    // Both failures name the TEM file and station, not the site.
    if (!s.refused.empty()) return SiteFailureText{file, s.refused};
    if (!s.inversion) return SiteFailureText{file, "the inversion failed: " + s.inversion_error};
    row.tem_chi2 = s.inversion->chi2;
    row.tem_doi = s.inversion->doi;
    if (!pairing.how.empty()) {
      row.notes.push_back("TEM station " + s.sounding.station + " matched " + pairing.how);
    }
    // This note is stored twice: among the row's general notes and in a field of its own.
    if (!pairing.note.empty()) {
      row.notes.push_back(pairing.note);
      row.station_note = pairing.note;
    }
    // The finished inversion is only wrapped here, not run again. Sites that share a station each
    // get their own LoadedReference made from the same result.
    auto read = std::make_shared<LoadedReference>(
        InvertedReference(s.path, s.sounding, s.notes, *s.inversion, shared.invert));
    for (const auto& note : read->notes) row.notes.push_back(note);
    out = std::move(read);
    return std::nullopt;
  }
  // One loaded object serves every site. It is held as const, so no site can change it for the
  // next.
  if (shared.tem) {
    out = shared.tem;
    return std::nullopt;
  }
  // Without TEM data each site loads its layered model here, even when --model names the same file
  // for all of them.
  const std::string model = ModelFor(r, site);
  TextLines lines;
  if (auto error = LoadTextFile(model, lines, kMaxInputBytes, true)) {
    // A model that cannot be loaded is reported against the site, whereas one that loads but
    // cannot be used is reported against the model file, where the trouble lies.
    return SiteFailureText{site, *error};
  }
  auto read = std::make_shared<LoadedReference>();
  if (auto error = LoadSiteReference(model, lines, {}, ReferenceRequest{}, *read)) {
    return SiteFailureText{model, *error};
  }
  out = std::move(read);
  return std::nullopt;
}

// What the command line adds to a refusal of the method asked for: the option that would do.
std::string WithHint(const SiteError& e) {
  std::string text = SiteErrorText(e);
  // Only refusals that another option can resolve get a hint; every other kind keeps its text
  // unchanged.
  switch (e.kind) {
    case SiteFailure::kNeedsAllComponents:
      return text + "; use --method scalar";
    case SiteFailure::kNeedsModelReference:
      return text + "; give --model, or use the scalar method with TEM data";
    default:
      return text;
  }
}

}  // namespace

std::optional<CorrectionMethod> CorrectRequest::Asked() const {
  // An explicit scalar method is decided first, so --at and --points cannot turn it into the
  // tensor tie.
  if (method == CorrectionMethod::kScalar) return method;
  // Any one of these options is enough to ask for the tensor tie. For example, --points alone
  // gives kTensor, while --at auto gives kTensorAuto with or without --method tensor.
  if (method || at || at_auto || points) {
    return at_auto ? CorrectionMethod::kTensorAuto : CorrectionMethod::kTensor;
  }
  return std::nullopt;
}

std::string ModelFor(const CorrectRequest& request, const std::string& site) {
  if (!request.model.empty()) return request.model;
  // Only the last extension is replaced: data/S01.edi gives data/S01.mod, and a.b.edi gives
  // a.b.mod. A name without an extension gets .mod added.
  return fs::path(site).replace_extension(".mod").string();
}

std::optional<std::string> ReadSharedReferences(const CorrectRequest& request,
                                                const std::vector<std::string>& sites,
                                                SharedReferences& out) {
  if (!request.tem.empty()) return ReadTemResistivity(request, out);
  if (!request.tem_data.empty()) return ReadTemTransients(request, sites, out);
  return std::nullopt;
}

std::optional<SiteFailureText> SiteInputsFor(const CorrectRequest& request,
                                             const SharedReferences& shared, std::size_t index,
                                             const std::string& site, CliEnv& env, SiteInputs& out,
                                             SiteRow& row) {
  const std::optional<CorrectionMethod> asked = request.Asked();
  // A sounding that lacks a component is read as it is unless the tensor tie is asked for.
  const bool tensor_asked = asked && *asked != CorrectionMethod::kScalar;
  // The tensor tie needs every component, so gaps are refused while reading. Otherwise they are
  // marked unknown, and ChooseMethod can decide with the sounding in hand.
  const auto placeholders = tensor_asked ? Placeholders::kRefuse : Placeholders::kMarkUnknown;
  auto sounding = std::make_shared<Sounding>();
  if (!ReadSoundingForCli(site, request.tidy, env, placeholders, *sounding)) {
    return SiteFailureText{};  // the reader's messages are on env.err
  }
  std::shared_ptr<const LoadedReference> reference;
  // The reference comes before the method because ChooseMethod needs its kind. Its failure is
  // returned as it is, already naming the right file.
  if (auto failed = ReferenceFor(request, shared, index, site, reference, row)) return failed;
  row.reference = reference->reference.name;

  const int points = ReferencePoints(sounding->nfreq, request.points);
  const MethodChoice choice = ChooseMethod(asked, *sounding, reference->reference.kind, points);
  // The method is recorded before the refusal is looked at, so a failed site's row still shows it.
  row.method = choice.method;
  if (choice.refused) {
    std::string message = WithHint(*choice.refused);
    // When --method was not given, the user may not know that the tensor method was asked for, so
    // the message names the options that imply it.
    if (tensor_asked && !request.method)
      message += " (--at and --points ask for the tensor method)";
    return SiteFailureText{site, message};
  }
  if (!choice.note.empty()) {
    row.notes.push_back(choice.note + "; --method tensor needs those rows complete");
  }
  // A request above what the sounding allows is reduced with a note, not refused: --points 9 where
  // 5 are possible uses 5. The scalar method gets no such note.
  if (choice.method != CorrectionMethod::kScalar && request.points && *request.points > points) {
    row.notes.push_back("--points " + std::to_string(*request.points) + ": this sounding's " +
                        std::to_string(sounding->nfreq) + " frequencies give at most " +
                        std::to_string(points) + " reference points; " + std::to_string(points) +
                        " used");
  }
  // The inputs are handed over only after every check has passed, so out is untouched on failure.
  // The row, in contrast, may already be partly filled.
  out.sounding = std::move(sounding);
  out.reference = std::move(reference);
  out.method = choice.method;
  out.points = points;
  out.tie_point = request.at.value_or(1);  // a point beyond the reference points is refused
  return std::nullopt;
}

}  // namespace ss
