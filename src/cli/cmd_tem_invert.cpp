// staticshift-cli tem-invert: a TEM sounding's transients inverted into the layered model "Get
// TDEM model" reads, with the fit's summary and, when asked, a picture of the data, the fit and
// the model.
#include <filesystem>
#include <ostream>

#include "app/site_reference.h"
#include "cli/commands.h"
#include "cli/output_plan.h"
#include "cli/tem_stations.h"
#include "core/number_text.h"
#include "io/model_reader.h"
#include "io/safe_write.h"
#include "io/tem/tem_file_kind.h"
#include "io/tem/tem_words.h"

namespace ss {

namespace fs = std::filesystem;

namespace {

// A station's name as a file name: "100." gives "100", characters a file name cannot hold
// become "_". Two names may give one file name ("A/1" and "A_1"): the run's outputs are checked
// for that before anything is inverted.
std::string FileNameOf(std::string name) {
  while (!name.empty() && name.back() == '.') name.pop_back();
  for (char& c : name) {
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  return name.empty() || name == "." || name == ".." ? "station" : name;
}

struct Request {
  std::string path, out_file, out_dir, plot;
  bool force = false;
  bool accept_misfit = false;
};

// Where a station's model and picture go: "-" for the model on standard output, an empty picture
// when none is asked for.
struct StationOutputs {
  std::string model, picture;
};

StationOutputs OutputsOf(const Request& q, const TemStation& s) {
  StationOutputs out;
  if (q.out_dir.empty()) {
    out.model = q.out_file.empty() ? "-" : q.out_file;
    out.picture = q.plot;
    return out;
  }
  const std::string stem = FileNameOf(s.sounding.station);
  out.model = (fs::path(q.out_dir) / (stem + ".mod")).string();
  if (!q.plot.empty()) {
    out.picture = (fs::path(q.out_dir) / (stem + fs::path(q.plot).extension().string())).string();
  }
  return out;
}

// Every output of the run: each usable station's model and picture.
std::vector<PlannedOutput> PlanOutputs(const Request& q, const TemData& data) {
  std::vector<PlannedOutput> plan;
  for (const TemStation& s : data.stations) {
    if (!s.refused.empty()) continue;
    const StationOutputs out = OutputsOf(q, s);
    const bool batch = !q.out_dir.empty();
    const std::string who = "station " + s.sounding.station;
    plan.push_back({out.model,
                    batch                ? who
                    : q.out_file.empty() ? "the model"
                                         : "-o",
                    batch ? s.sounding.station : "", false});
    plan.push_back({out.picture, batch ? who : "--plot", batch ? s.sounding.station : "", true});
  }
  return plan;
}

// Writes a station's model and picture; false when either could not be written.
bool WriteStation(CliEnv& env, const Request& q, const std::vector<std::string>& inputs,
                  const TemStation& s, const std::string& summary) {
  const std::string name = q.path + " station " + s.sounding.station;
  const TemInversionResult& r = *s.inversion;
  const StationOutputs out = OutputsOf(q, s);
  if (auto error = WriteOutput(env, out.model, WriteLayeredModel(r.model), q.force, inputs)) {
    ReportError(env, *error);
    return false;
  }
  if (out.picture.empty()) return true;
  if (!env.tem_plot) {
    ReportFileMessage(env.err, name, std::string(kNoPlotting));
    return false;
  }
  std::string bytes;
  const TemFitPicture picture = FitPictureOf(
      r, fs::path(q.path).filename().string() + " station " + s.sounding.station + ": " + summary);
  std::optional<std::string> error =
      env.tem_plot(picture, PictureFormatOf(out.picture).value_or(PictureFormat::kPng), bytes);
  if (!error) error = WriteBytesSafely(out.picture, bytes, q.force, inputs);
  if (error) {
    ReportFileMessage(env.err, name, "the picture was not written: " + *error);
    return false;
  }
  return true;
}

}  // namespace

int CmdTemInvert(const Invocation& call) {
  Request q;
  AvgChoice choice;
  int layers = 0, threads = 0;
  const std::vector<Option> options = {
      TextOption("--station", "a station name", choice.station),
      TextOption("--tem-frequency", "a base frequency in Hz", choice.frequency),
      CountOption("--layers", layers),
      CountOption("--threads", threads),
      TextOption("-o", "a file name", q.out_file),
      TextOption("-d", "a folder", q.out_dir),
      TextOption("--plot", "a file name",
                 [&q](const std::string& v) {
                   q.plot = v;
                   return PictureFormatOf(v).has_value();
                 })
          .IfRefused(std::string("--plot writes a ") + kPictureNames + " file"),
      FlagOption("--accept-misfit", q.accept_misfit),
      FlagOption("--force", q.force),
  };
  if (const auto stop =
          call.Parse({options, OnePositional(q.path, "tem-invert takes exactly one TEM file")})) {
    return *stop;
  }
  CliEnv& env = call.env;
  if (!q.out_file.empty() && !q.out_dir.empty()) return UsageError(env, "give -o or -d, not both");
  if (layers == 1 || layers > 6) return UsageError(env, "--layers takes 2 to 6 layers");

  TemData data;
  if (auto error = LoadTemData(q.path, choice, data)) {
    ReportFileMessage(env.err, q.path, *error);
    return 1;
  }
  for (const auto& note : data.notes) env.err << q.path << ": " << note << "\n";
  const bool several = data.stations.size() > 1;
  if (several && q.out_dir.empty()) {
    std::vector<std::string> names;
    for (const TemStation& s : data.stations) names.push_back(s.sounding.station);
    ReportError(env, q.path + " holds " + std::to_string(data.stations.size()) + " stations (" +
                         NameList(names) +
                         "): choose one with --station, or give -d DIR for one model each");
    return 2;  // a usage error, told without the usage
  }

  // Every output is checked before the first station is inverted.
  OutputNames names("invert one of them with --station");
  const std::vector<PlannedOutput> outputs = PlanOutputs(q, data);
  if (auto shared = names.ClaimAll(outputs)) {
    ReportError(env, *shared);
    return 2;
  }
  const std::vector<std::string> inputs = TemInputFiles(q.path);
  InputFiles input_files(inputs);
  OutputFolder folder;
  if (auto error = PrepareOutputs(q.out_dir, outputs, q.force, input_files, folder)) {
    ReportError(env, *error);
    return 1;
  }
  folder.Keep();

  TemInversionOptions invert;
  if (layers > 0) {
    invert.kind = TemInversionKind::kFewLayers;
    invert.few_layers = layers;
  }
  std::vector<std::size_t> all(data.stations.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  InvertStations(data, all, invert, static_cast<unsigned>(threads));

  int failed = 0;
  for (const TemStation& s : data.stations) {
    const std::string name = q.path + " station " + s.sounding.station;
    for (const auto& note : s.notes) env.err << name << ": " << note << "\n";
    if (!s.refused.empty() || !s.inversion) {
      ReportFileMessage(env.err, name, s.refused.empty() ? s.inversion_error : s.refused);
      ++failed;
      continue;
    }
    const TemInversionResult& r = *s.inversion;
    for (const auto& note : r.notes) env.err << name << ": " << note << "\n";
    const std::string summary = InversionSummary(r, invert);
    env.err << name << ": " << summary << "\n";
    // A model that misses its data is no model of them: correct --tem-data refuses it as a
    // reference, and so it is not written unless asked for.
    const bool misfits = r.chi2 > kMaxTemMisfit;
    if (misfits) {
      ReportFileMessage(env.err, name,
                        "chi^2/N " + GeneralText(r.chi2, 3) + " is above " +
                            GeneralText(kMaxTemMisfit, 3) + ": the model misses its data" +
                            (q.accept_misfit ? "; written as --accept-misfit asks"
                                             : " and is not written (--accept-misfit writes it)"));
      if (!q.accept_misfit) {
        ++failed;
        continue;
      }
    }
    if (!WriteStation(env, q, inputs, s, summary)) ++failed;
  }
  if (several) {
    env.err << data.stations.size() - static_cast<std::size_t>(failed) << " inverted, " << failed
            << " failed\n";
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace ss
