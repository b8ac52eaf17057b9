// staticshift-cli phase-tensor FILE.edi: the phase tensor of every row as CSV, and its picture.
#include <filesystem>
#include <ostream>

#include "app/phase_tensor_picture.h"
#include "cli/commands.h"
#include "core/number_text.h"
#include "distortion/phase_tensor.h"
#include "io/safe_write.h"

namespace ss {

namespace {

// A value, or an empty field where it is not known (or, for the errors of the axes of a circle,
// not defined).
std::string Field(double v) {
  // NaN and infinity both become an empty field, so the commas stay and later columns keep their
  // places.
  return std::isfinite(v) ? NumberText(v) : std::string();
}

// The values of the CSV's columns in order: the four components, the invariants.
std::vector<double> Columns(const PhaseTensorValues& v) {
  // The order must match kNames in CmdPhaseTensor, since header and values are paired by position
  // alone. Values and errors both pass through here, which keeps the two groups of columns
  // aligned.
  return {v.phi[0],  v.phi[1], v.phi[2], v.phi[3],  v.phi_min,
          v.phi_max, v.alpha,  v.beta,   v.azimuth, v.ellipticity};
}

}  // namespace

int CmdPhaseTensor(const Invocation& call) {
  TidyMode mode = TidyMode::kAuto;
  std::string path, plot;
  bool force = false;
  std::vector<Option> options = TidyOptions(mode);
  // The name is refused during parsing when its ending gives no picture format, before the EDI
  // file is read.
  options.push_back(TextOption("--plot", "a file name", [&plot](const std::string& v) {
                      plot = v;
                      return PictureFormatOf(v).has_value();
                    }).IfRefused("--plot writes a .png, .svg or .jpg file"));
  options.push_back(FlagOption("--force", force));
  if (const auto stop =
          call.Parse({options, OnePositional(path, "phase-tensor takes exactly one EDI file")})) {
    return *stop;
  }
  CliEnv& env = call.env;
  Sounding sounding;
  if (!ReadSoundingForCli(path, mode, env, Placeholders::kMarkUnknown, sounding)) return 1;
  const std::vector<PhaseTensor> tensors = ComputePhaseTensors(sounding.rows);

  // Written twice in the header, the second time with _err, so a row has 2 + 10 + 10 + 1 = 23
  // fields.
  static const char* const kNames[] = {"phi11",   "phi12", "phi21", "phi22",   "phi_min",
                                       "phi_max", "alpha", "beta",  "azimuth", "ellipticity"};
  env.out << "frequency,period";
  for (const char* name : kNames) env.out << ',' << name;
  for (const char* name : kNames) env.out << ',' << name << "_err";
  env.out << ",dimension\n";
  PhaseTensorPicture picture;
  picture.title = std::filesystem::path(path).filename().string() +
                  ": phase tensor (Caldwell, Bibby and Brown 2004)";
  // Tensor i belongs to row i of the sounding, which supplies its frequency. The same pass fills
  // the picture, so its periods and tensors stay in step with the table.
  for (std::size_t i = 0; i < tensors.size(); ++i) {
    const double freq = sounding.rows[i].freq;
    env.out << NumberText(freq) << ',' << NumberText(1 / freq);
    for (const double v : Columns(tensors[i].value)) env.out << ',' << Field(v);
    for (const double v : Columns(tensors[i].error)) env.out << ',' << Field(v);
    env.out << ',' << DimensionalityText(tensors[i].dimension) << '\n';
    picture.period.push_back(1 / freq);
    picture.tensors.push_back(tensors[i]);
  }
  // The table is already printed here, so a picture that fails changes the exit code to 1 but
  // takes nothing from the CSV.
  if (plot.empty()) return 0;
  if (!env.phase_tensor_plot) {
    ReportFileMessage(env.err, path, std::string(kNoPlotting));
    return 1;
  }
  std::string bytes;
  std::optional<std::string> error =
      env.phase_tensor_plot(picture, PictureFormatOf(plot).value_or(PictureFormat::kPng), bytes);
  // Bytes are written only when drawing succeeded. The EDI file is passed as an input that the
  // picture must not replace, and force is handed on from --force.
  if (!error) error = WriteBytesSafely(plot, bytes, force, {path});
  if (error) {
    ReportFileMessage(env.err, path, "the picture was not written: " + *error);
    return 1;
  }
  return 0;
}

}  // namespace ss
