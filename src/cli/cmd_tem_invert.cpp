// staticshift-cli tem-invert: a TEM sounding's transients inverted into the layered model "Get
// TDEM model" reads, with the fit's summary and, when asked, a picture of the data, the fit and
// the model.
#include <filesystem>
#include <ostream>

#include "app/site_reference.h"
#include "cli/commands.h"
#include "cli/tem_stations.h"
#include "io/model_reader.h"
#include "io/safe_write.h"

namespace ss {

namespace fs = std::filesystem;

namespace {

// A station's name as a file name: "100." gives "100", characters a file name cannot hold
// become "_".
std::string FileNameOf(std::string name) {
  while (!name.empty() && name.back() == '.') name.pop_back();
  for (char& c : name) {
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  return name.empty() || name == "." || name == ".." ? "station" : name;
}

}  // namespace

int CmdTemInvert(const Invocation& call) {
  std::string path, out_file, out_dir, plot;
  AvgChoice choice;
  int layers = 0, threads = 0;
  bool force = false;
  const std::vector<Option> options = {
      TextOption("--station", "a station name", choice.station),
      TextOption("--tem-frequency", "a base frequency in Hz", choice.frequency),
      CountOption("--layers", layers),
      CountOption("--threads", threads),
      TextOption("-o", "a file name", out_file),
      TextOption("-d", "a folder", out_dir),
      TextOption("--plot", "a file name",
                 [&plot](const std::string& v) {
                   plot = v;
                   return PictureFormatOf(v).has_value();
                 })
          .IfRefused(std::string("--plot writes a ") + kPictureNames + " file"),
      FlagOption("--force", force),
  };
  if (const auto stop =
          call.Parse({options, OnePositional(path, "tem-invert takes exactly one TEM file")})) {
    return *stop;
  }
  CliEnv& env = call.env;
  if (!out_file.empty() && !out_dir.empty()) return UsageError(env, "give -o or -d, not both");
  if (layers == 1 || layers > 6) return UsageError(env, "--layers takes 2 to 6 layers");

  TemData data;
  if (auto error = LoadTemData(path, choice, data)) {
    ReportFileMessage(env.err, path, *error);
    return 1;
  }
  for (const auto& note : data.notes) env.err << path << ": " << note << "\n";
  const bool several = data.stations.size() > 1;
  if (several && out_dir.empty()) {
    std::string names;
    for (const TemStation& s : data.stations)
      names += (names.empty() ? "" : ", ") + s.sounding.station;
    return UsageError(env, "the file holds " + std::to_string(data.stations.size()) +
                               " stations (" + names +
                               "): choose one with --station, or give -d DIR for one model each");
  }
  if (!out_dir.empty()) {
    std::error_code ec;
    fs::create_directories(out_dir, ec);
    if (!fs::is_directory(out_dir, ec)) {
      ReportError(env, "cannot use " + out_dir + " as output folder" +
                           (ec ? ": " + ec.message() : std::string()));
      return 1;
    }
  }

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
    const std::string name = path + " station " + s.sounding.station;
    for (const auto& note : s.notes) env.err << name << ": " << note << "\n";
    if (!s.refused.empty() || !s.inversion) {
      ReportFileMessage(env.err, name, s.refused.empty() ? s.inversion_error : s.refused);
      ++failed;
      continue;
    }
    const TemInversionResult& r = *s.inversion;
    for (const auto& note : r.notes) env.err << name << ": " << note << "\n";
    env.err << name << ": " << InversionSummary(r, invert) << "\n";
    const TextLines model = WriteLayeredModel(r.model);
    const std::string stem = FileNameOf(s.sounding.station);
    const std::string model_path =
        !out_dir.empty() ? (fs::path(out_dir) / (stem + ".mod")).string() : out_file;
    if (model_path.empty()) {
      for (const auto& line : model) env.out << line << '\n';
    } else if (auto error = WriteFileSafely(model_path, model, force, {path})) {
      ReportError(env, *error);
      ++failed;
      continue;
    }
    if (plot.empty()) continue;
    const std::string plot_path =
        !out_dir.empty()
            ? (fs::path(out_dir) / stem).replace_extension(fs::path(plot).extension()).string()
            : plot;
    if (!env.tem_plot) {
      ReportFileMessage(env.err, name, std::string(kNoPlotting));
      ++failed;
      continue;
    }
    std::string bytes;
    const TemFitPicture picture =
        FitPictureOf(r, fs::path(path).filename().string() + " station " + s.sounding.station +
                            ": " + InversionSummary(r, invert));
    std::optional<std::string> error =
        env.tem_plot(picture, PictureFormatOf(plot_path).value_or(PictureFormat::kPng), bytes);
    if (!error) error = WriteBytesSafely(plot_path, bytes, force, {path});
    if (error) {
      ReportFileMessage(env.err, name, "the picture was not written: " + *error);
      ++failed;
    }
  }
  if (several) {
    env.err << data.stations.size() - static_cast<std::size_t>(failed) << " inverted, " << failed
            << " failed\n";
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace ss
