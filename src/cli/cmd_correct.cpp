// staticshift-cli correct: the correction of one site or of a whole survey, each site read and
// corrected by the same code as the window's "Get MT  tensor" and "Adjust !".

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "app/site_view.h"
#include "app/survey.h"
#include "cli/commands.h"
#include "cli/output_plan.h"
#include "cli/tem_stations.h"
#include "core/numconv.h"
#include "correction/site_correction.h"
#include "io/edi/edi_complete.h"
#include "io/edi/edi_writer.h"
#include "io/model_reader.h"
#include "io/safe_write.h"
#include "io/tem/tem_file_kind.h"
#include "io/tem/tem_reference.h"

namespace ss {

namespace fs = std::filesystem;

namespace {

enum class Method { kDefault, kScalar, kTensor };

struct Options {
  std::vector<std::string> sites;
  std::string model;
  std::string tem;
  std::string tem_data;  // transients, inverted into the reference model
  std::string tem_station;
  std::string tem_frequency;
  double tem_radius = 0;  // m: a site takes the nearest station within this distance
  int layers = 0;         // the inversion: 0 smooth, else this many layers
  int threads = 0;        // the inversion of the stations: 0 every core
  Method method = Method::kDefault;
  int points = -1;
  int at = -1;
  bool at_auto = false;
  std::string report;
  std::string survey_plot;
  std::string out_file;
  std::string out_dir;
  std::string plot;
  bool force = false;
  TidyMode tidy = TidyMode::kAuto;
};

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string ModelFor(const Options& o, const std::string& site) {
  if (!o.model.empty()) return o.model;
  return fs::path(site).replace_extension(".mod").string();
}

// Draws the charts into memory and writes the picture to path as every output is written.
std::optional<std::string> WritePlot(const CliEnv& env, const PlotSeries& series,
                                     const std::string& path, bool force,
                                     const std::vector<std::string>& inputs) {
  if (!env.plot) return kNoPlotting;
  std::string bytes;
  if (auto error = env.plot(series, PictureFormatOf(path).value_or(PictureFormat::kPng), bytes)) {
    return error;
  }
  return WriteBytesSafely(path, bytes, force, inputs);
}

// Where a site's corrected file and plot go (empty when they are not written).
struct Outputs {
  std::string edi;
  std::string plot;
};

Outputs OutputsFor(const Options& o, const std::string& site) {
  Outputs out;
  if (!o.out_file.empty()) out.edi = o.out_file;
  if (!o.out_dir.empty()) out.edi = (fs::path(o.out_dir) / fs::path(site).filename()).string();
  out.plot = o.plot;
  if (!o.plot.empty() && o.sites.size() > 1) {
    out.plot = (fs::path(o.out_dir) / fs::path(site).filename())
                   .replace_extension(fs::path(o.plot).extension())
                   .string();
  }
  return out;
}

// Every output of the run, in the order they are written: the corrected files and pictures of
// the sites, the report and the survey plot. A site of a batch is known by its normal path, so
// that a site given twice under two names ("site.edi", "./site.edi") is told as given twice.
std::vector<PlannedOutput> PlanOutputs(const Options& o, OutputNames& names) {
  std::vector<PlannedOutput> plan;
  const bool batch = o.sites.size() > 1;
  if (o.out_file.empty() && o.out_dir.empty()) {
    plan.push_back({"-", "the corrected blocks", "", false});
  }
  for (const auto& site : o.sites) {
    const Outputs out = OutputsFor(o, site);
    const std::string key = batch ? names.Normal(site) : std::string();
    plan.push_back({out.edi, batch ? site : "-o", key, false});
    plan.push_back({out.plot, batch ? site : "--plot", key, true});
  }
  plan.push_back({o.report, "--report", "", false});
  plan.push_back({o.survey_plot, "--survey-plot", "", false});
  return plan;
}

// What became of a site, in the report.
enum class SiteStatus { kFailed, kCorrected };

const char* SiteStatusWord(SiteStatus s) {
  return s == SiteStatus::kCorrected ? "corrected" : "failed";
}

// The report's word for a method: the two tensor methods are one ("tensor").
const char* MethodWord(CorrectionMethod m) {
  return m == CorrectionMethod::kScalar ? "scalar" : "tensor";
}

// One row of the survey report.
struct SiteRow {
  std::string site, edi, reference;
  std::optional<CorrectionMethod> method;  // none before the method is known
  std::string station;                     // the TEM station of --tem-data
  double tem_chi2 = std::nan(""), tem_doi = std::nan("");
  int tie_point = 0, points = 0;
  std::array<double, 2> factor{std::nan(""), std::nan("")};
  std::array<double, 2> low{std::nan(""), std::nan("")}, high{std::nan(""), std::nan("")};
  int overlap = 0;
  double misfit_before = std::nan(""), misfit_after = std::nan("");
  SiteStatus status = SiteStatus::kFailed;
  std::string message;
  bool picture_failed = false;  // corrected, but its picture was not written
  std::vector<std::string> notes;
  std::vector<SiteWarning> warnings;
  std::optional<double> lat, lon;
};

// A number for messages and the report: up to 6 significant digits ("0.0035", "4060").
std::string Short(double v) {
  if (!std::isfinite(v)) return {};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", v);
  return buffer;
}

std::string LastLine(const std::string& text) {
  std::string t = text;
  while (!t.empty() && t.back() == '\n') t.pop_back();
  const auto at = t.rfind('\n');
  return at == std::string::npos ? t : t.substr(at + 1);
}

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string Csv(const std::string& field) {
  if (field.find_first_of(",\"\n\r") == std::string::npos) return field;
  std::string q = "\"";
  for (char c : field) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

constexpr const char* kReportHeader =
    "site,edi,reference,method,tie_point,points,s_xy,s_xy_lo,s_xy_hi,s_yx,s_yx_lo,s_yx_hi,"
    "overlap,misfit_before,misfit_after,station,tem_chi2,tem_doi,status,message";

// The report's line of a site.
std::string ReportLine(const SiteRow& r) {
  const bool scalar = r.method == CorrectionMethod::kScalar;
  std::string message = r.message;
  for (const SiteWarning& w : r.warnings) {
    message += (message.empty() ? "warning: " : "; warning: ") + SiteWarningText(w);
  }
  const std::vector<std::string> f = {r.site,
                                      r.edi,
                                      r.reference,
                                      r.method ? MethodWord(*r.method) : "",
                                      r.tie_point > 0 ? std::to_string(r.tie_point) : "",
                                      r.points > 0 ? std::to_string(r.points) : "",
                                      Short(r.factor[0]),
                                      scalar ? Short(r.low[0]) : "",
                                      scalar ? Short(r.high[0]) : "",
                                      Short(r.factor[1]),
                                      scalar ? Short(r.low[1]) : "",
                                      scalar ? Short(r.high[1]) : "",
                                      std::to_string(r.overlap),
                                      Short(r.misfit_before),
                                      Short(r.misfit_after),
                                      r.station,
                                      Short(r.tem_chi2),
                                      Short(r.tem_doi),
                                      SiteStatusWord(r.status),
                                      message};
  std::string line;
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (i > 0) line += ',';
    line += Csv(f[i]);
  }
  return line;
}

// The transients of --tem-data: the file read once, the station of each site, each station
// inverted once.
struct TemRun {
  TemData data;
  TemInversionOptions invert;
  std::vector<std::optional<std::size_t>> station;  // per site
  std::vector<std::string> how;                     // per site: how its station was found
};

// Reads the transients, finds each site's station (the file's only station, the one named, or
// by the site's DATAID, file name or coordinates) and inverts the stations found.
std::optional<std::string> PrepareTemRun(const Options& o, TemRun& run) {
  const AvgChoice choice{o.tem_station, o.tem_frequency, ""};
  if (auto error = LoadTemData(o.tem_data, choice, run.data)) return error;
  if (o.layers > 0) {
    run.invert.kind = TemInversionKind::kFewLayers;
    run.invert.few_layers = o.layers;
  }
  std::vector<StationKeys> stations;
  for (const TemStation& s : run.data.stations) {
    stations.push_back({s.sounding.station, s.sounding.lat, s.sounding.lon});
  }
  std::vector<std::size_t> needed;
  for (const std::string& site : o.sites) {
    std::optional<std::size_t> found;
    std::string how;
    if (stations.size() == 1) {
      found = 0;
    } else {
      TextLines lines;
      SiteKeys keys;
      keys.stem = fs::path(site).stem().string();
      if (!LoadTextFile(site, lines, kMaxInputBytes, true)) {
        keys.dataid = EdiHeadText(lines, "DATAID").value_or("");
        keys.lat = EdiCoordinate(lines, "LAT");
        keys.lon = EdiCoordinate(lines, "LONG");
      }
      found = MatchStation(keys, stations, o.tem_radius, how);
    }
    run.station.push_back(found);
    run.how.push_back(how);
    if (found && std::find(needed.begin(), needed.end(), *found) == needed.end()) {
      needed.push_back(*found);
    }
  }
  InvertStations(run.data, needed, run.invert, static_cast<unsigned>(o.threads));
  return std::nullopt;
}

// What every site of a run shares: the TEM data, read once.
struct Shared {
  const TemRun* tem_run = nullptr;     // --tem-data
  const SiteReference* tem = nullptr;  // --tem
};

// Reads the TEM data of --tem into the reference of every site, and what the reader noted.
std::optional<std::string> ReadTemReference(const Options& o, SiteReference& reference,
                                            std::vector<std::string>& notes) {
  TemReference tem;
  if (auto error = LoadTemReference(o.tem, AvgChoice{o.tem_station, o.tem_frequency, ""}, tem)) {
    return error;
  }
  notes = std::move(tem.notes);
  reference.kind = ReferenceKind::kTemResistivity;
  reference.name = "TEM data: " + fs::path(o.tem).filename().string() + " (" + tem.form + ")";
  reference.period = std::move(tem.period);
  reference.rho = std::move(tem.rho);
  return std::nullopt;
}

// The reference of a site: TEM data, or its layered model (with the model's path).
std::optional<std::string> ReadReference(const Options& o, const std::string& site,
                                         const Shared& shared, std::size_t index,
                                         SiteReference& reference, std::string& model,
                                         std::string& failed_file, SiteRow& row) {
  std::vector<std::string>& notes = row.notes;
  if (const TemRun* tem_run = shared.tem_run) {
    failed_file = site;
    const std::optional<std::size_t> at = tem_run->station[index];
    if (!at) {
      std::string names;
      for (const TemStation& s : tem_run->data.stations) {
        names += (names.empty() ? "" : ", ") + s.sounding.station;
      }
      return "no station of " + o.tem_data + " matches this site by its DATAID, its file name" +
             (o.tem_radius > 0 ? " or its coordinates" : "") + " (stations: " + names +
             "); name one with --tem-station" +
             (o.tem_radius > 0 ? "" : ", or give --tem-radius M to match by coordinates");
    }
    const TemStation& s = tem_run->data.stations[*at];
    row.station = s.sounding.station;
    failed_file = o.tem_data + " station " + s.sounding.station;
    if (!s.refused.empty()) return s.refused;
    if (!s.inversion) return "the inversion failed: " + s.inversion_error;
    const TemInversionResult& r = *s.inversion;
    row.tem_chi2 = r.chi2;
    row.tem_doi = r.doi;
    if (!tem_run->how[index].empty())
      notes.push_back("TEM station " + s.sounding.station + " matched " + tem_run->how[index]);
    for (const auto& note : s.notes) notes.push_back("TEM data: " + note);
    for (const auto& note : r.notes) notes.push_back("TEM inversion: " + note);
    reference.kind = ReferenceKind::kTemInversion;
    reference.name = "TEM data: " + fs::path(o.tem_data).filename().string() + " station " +
                     s.sounding.station + " (" + InversionSummary(r, tem_run->invert) + ")";
    reference.tem = ModelOf(r);
    return std::nullopt;
  }
  if (shared.tem != nullptr) {
    reference = *shared.tem;
    return std::nullopt;
  }
  model = ModelFor(o, site);
  failed_file = site;
  TextLines lines;
  if (auto error = LoadTextFile(model, lines, kMaxInputBytes, true)) return error;
  failed_file = model;
  LayeredModel read;
  if (auto error = ReadLayeredModel(lines, read)) return error;
  if (auto error = CheckLayeredModel(read)) return error;
  reference.kind = ReferenceKind::kModel;
  reference.name = "TDEM model: " + fs::path(model).filename().string();
  reference.model = std::move(read.model);
  reference.nmodel = read.nmodel;
  return std::nullopt;
}

// What the CLI adds to a failure of the correction: the option that would do.
std::string WithHint(const SiteError& e) {
  std::string text = SiteErrorText(e);
  switch (e.kind) {
    case SiteFailure::kNeedsAllComponents:
      return text + "; use --method scalar";
    case SiteFailure::kNeedsModelReference:
      return text + "; give --model, or use the scalar method with TEM data";
    default:
      return text;
  }
}

// The reference points of the tensor methods as the window's slider gives them: from 1 to a
// third of the frequency count, at 4 or at points.
int ReferencePoints(int nfreq, int points) {
  TrackBarModel slider;
  slider.SetMin(1);
  slider.SetMax(nfreq / kReferenceRangeDivisor);
  slider.SetPosition(points >= 0 ? points : kReferenceStartPoints);
  return slider.position();
}

// Runs one site. Failure lines ("FILE: MESSAGE") go to err; true when the site was corrected.
bool CorrectSite(const Options& o, const std::string& site, std::size_t index, const Shared& shared,
                 const std::string& date, InputFiles& all_inputs, CliEnv& env, std::ostream& err,
                 bool to_stdout, SiteRow* report) {
  std::ostringstream messages;
  CliEnv quiet{env.out, messages, env.plot, false, env.survey_plot};
  auto fail = [&](const std::string& file, const std::string& message) {
    err << messages.str();
    ReportFileMessage(err, file, message);
    report->message = std::string(Unpadded(message));
    return false;
  };
  SiteRow& row = *report;
  row.site = fs::path(site).stem().string();
  row.edi = site;
  // A sounding that lacks a component is read as it is when the scalar method may take it.
  const auto placeholders =
      o.method == Method::kTensor ? Placeholders::kRefuse : Placeholders::kMarkUnknown;
  Sounding sounding;
  if (!ReadSoundingForCli(site, o.tidy, quiet, placeholders, sounding)) {
    err << messages.str();
    row.message = LastLine(messages.str());
    return false;
  }
  if (!o.survey_plot.empty()) {  // only the survey plot needs where the site lies
    std::string why;
    row.lat = EdiCoordinate(*sounding.text, "LAT", &why);
    if (row.lat) row.lon = EdiCoordinate(*sounding.text, "LONG", &why);
    if (!why.empty()) row.notes.push_back(why + "; the site is left off the survey map");
    if (!row.lon) row.lat.reset();
  }
  // The tensor method ties at the reference points: their rows need all four components.
  const bool complete =
      TensorPointsComplete(sounding.rows, ReferencePoints(sounding.nfreq, o.points));
  Method method = o.method;
  if (method == Method::kDefault) {
    const bool tem = !o.tem.empty() || !o.tem_data.empty();
    method = tem || !complete ? Method::kScalar : Method::kTensor;
    bool whole = true;  // every component measured in some row
    for (std::size_t c = 0; c < 4; ++c) {
      whole = whole && std::any_of(sounding.rows.begin(), sounding.rows.end(),
                                   [c](const TensorRow& r) { return r.known[c]; });
    }
    if (!tem && !complete && whole) {
      row.notes.push_back(
          "a row among the tensor method's reference points lacks a component (a placeholder), so "
          "the scalar method corrects the sounding; --method tensor needs those rows complete");
    }
  }

  SiteReference own;
  std::string model, failed_file;
  if (auto error = ReadReference(o, site, shared, index, own, model, failed_file, row)) {
    return fail(failed_file, *error);
  }
  const SiteReference& reference = shared.tem != nullptr ? *shared.tem : own;
  row.reference = reference.name;
  SiteOptions options;
  options.method = method == Method::kScalar ? CorrectionMethod::kScalar
                   : o.at_auto               ? CorrectionMethod::kTensorAuto
                                             : CorrectionMethod::kTensor;
  const int points = ReferencePoints(sounding.nfreq, o.points);
  options.points = points;
  options.tie_point = o.at > 0 ? o.at : 1;  // a point beyond the reference points is refused
  SiteResult result;
  const bool scalar = options.method == CorrectionMethod::kScalar;
  row.method = options.method;
  // What was asked for and cannot be done as asked is said.
  const bool tie_asked = o.at > 0 || o.at_auto || o.points > 0;
  if (scalar && tie_asked) {
    row.notes.push_back(
        "the sounding lacks a component and is corrected by the scalar method, which takes no tie "
        "point: --at and --points are not used");
  } else if (!scalar && o.points > points) {
    row.notes.push_back("--points " + std::to_string(o.points) + ": this sounding's " +
                        std::to_string(sounding.nfreq) + " frequencies give at most " +
                        std::to_string(points) + " reference points; " + std::to_string(points) +
                        " used");
  }
  if (auto error = CorrectSite(sounding.rows, reference, options, result)) {
    row.overlap = result.overlap;
    row.misfit_before = result.misfit_before;
    std::string message = WithHint(*error);
    if (error->kind == SiteFailure::kTiePointOutOfRange) {
      message += " (--at takes 1 to " + std::to_string(points) + " here)";
    }
    return fail(site, message);
  }
  row.tie_point = result.tie_point;
  row.points = result.points;
  for (std::size_t m = 0; m < 2; ++m) {
    // A factor the scalar method did not estimate (no data of its mode) stays empty.
    if (scalar && !result.factors[m].estimated) continue;
    row.factor[m] = result.factors[m].f.s;
    row.low[m] = result.factors[m].f.low;
    row.high[m] = result.factors[m].f.high;
  }
  row.overlap = scalar ? ScalarOverlap(result) : result.overlap;
  row.misfit_before = result.misfit_before;
  row.misfit_after = result.misfit_after;
  for (const SiteNote& note : result.notes) row.notes.push_back(SiteNoteText(note));
  row.warnings = result.warnings;
  for (const auto& note : row.notes) messages << site << ": " << note << "\n";
  for (const SiteWarning& w : row.warnings) {
    messages << site << ": warning: " << SiteWarningText(w) << "\n";
  }

  const Outputs out = OutputsFor(o, site);
  std::vector<std::string> inputs = {site};
  if (!model.empty()) inputs.push_back(model);
  if (!o.tem.empty()) inputs.push_back(o.tem);
  if (!o.tem_data.empty()) inputs.push_back(o.tem_data);
  // The inputs an output must not replace: this site's, and any other site's input at its path
  // (looked up only when something is there).
  auto inputs_and_any_at = [&](const std::string& path) {
    std::vector<std::string> all = inputs;
    if (std::string input = all_inputs.At(path); !input.empty()) all.push_back(input);
    return all;
  };
  if (to_stdout) {
    // The Output tab's blocks of the same corrected tensors.
    auto ws = std::make_unique<Workspace>();
    CommitSounding(sounding, *ws);
    CommitCorrection(result, *ws);
    for (const auto& line : WriteCorrectedEdi(*ws)) env.out << line << '\n';
  } else {
    CorrectedEdi file;
    if (auto error = BuildCorrectedEdi(sounding, result, model, date, file)) {
      return fail(site, *error);
    }
    if (IsStandardOutput(out.edi)) {
      for (const auto& line : file.lines) env.out << line << '\n';
    } else if (auto error = WriteFileSafely(out.edi, file.lines, o.force,
                                            [&] { return inputs_and_any_at(out.edi); })) {
      return fail(site, *error);
    }
    if (!file.left_out.empty()) {
      messages << site << ": left out of "
               << (IsStandardOutput(out.edi) ? "the corrected file" : out.edi) << ":";
      for (const auto& b : file.left_out) messages << " " << b;
      messages << "\n";
    }
  }
  err << messages.str();  // what was tidied or left out on the way
  row.status = SiteStatus::kCorrected;
  // The site is corrected whether or not its picture can be drawn and written.
  if (!out.plot.empty()) {
    const PlotSeries series = DrawSite(sounding, result, points);
    if (auto error = WritePlot(env, series, out.plot, o.force, inputs_and_any_at(out.plot))) {
      row.picture_failed = true;
      row.message = "the picture was not written: " + *error;
      ReportFileMessage(err, site, row.message);
    }
  }
  return true;
}

void Progress(CliEnv& env, std::size_t done, std::size_t total, const std::string& name) {
  constexpr int kWidth = 30;
  const int filled = static_cast<int>(kWidth * done / total);
  env.err << "\r\033[K[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] "
          << done << "/" << total << " " << name << std::flush;
}

}  // namespace

int CmdCorrect(const Invocation& call) {
  Options o;
  std::vector<Option> options = {
      TextOption("--model", "a file", o.model),
      TextOption("--tem", "a file", o.tem),
      TextOption("--tem-station", "a station name", o.tem_station),
      TextOption("--station", "a station name", o.tem_station),
      TextOption("--tem-data", "a file", o.tem_data),
      TextOption("--tem-frequency", "a base frequency in Hz", o.tem_frequency),
      NumberOption("--tem-radius", "a distance in m",
                   [&o](double v) {
                     o.tem_radius = v;
                     return v > 0;
                   }),
      CountOption("--layers", o.layers),
      CountOption("--threads", o.threads),
      TextOption("--method", "scalar or tensor",
                 [&o](const std::string& v) {
                   if (v != "scalar" && v != "tensor") return false;
                   o.method = v == "scalar" ? Method::kScalar : Method::kTensor;
                   return true;
                 }),
      TextOption("--points", "a whole number >= 1",
                 [&o](const std::string& v) { return StrToInt32(v, o.points) && o.points >= 1; }),
      TextOption("--at", "auto or a point number >= 1",
                 [&o](const std::string& v) {
                   if (v == "auto") {
                     o.at_auto = true;
                     return true;
                   }
                   return StrToInt32(v, o.at) && o.at >= 1;
                 }),
      TextOption("--report", "a file name", o.report),
      TextOption("--survey-plot", "a file name",
                 [&o](const std::string& v) {
                   o.survey_plot = v;
                   return EndsWith(v, ".png") || EndsWith(v, ".svg");
                 })
          .IfRefused("--survey-plot writes a .png or .svg file"),
      TextOption("-o", "a file name", o.out_file),
      TextOption("-d", "a folder", o.out_dir),
      TextOption("--plot", "a file name",
                 [&o](const std::string& v) {
                   o.plot = v;
                   return EndsWith(v, ".png") || EndsWith(v, ".svg");
                 })
          .IfRefused("--plot writes a .png or .svg file"),
      FlagOption("--force", o.force),
  };
  for (Option& tidy : TidyOptions(o.tidy)) options.push_back(std::move(tidy));
  // A FILE.mod is the model of every site unless a model is named already.
  const Positionals sites =
      TakePositionals(0, kNoLimit, {}, [&o](std::size_t, const std::string& arg) {
        if (EndsWith(arg, ".mod") && o.model.empty()) {
          o.model = arg;
        } else {
          o.sites.push_back(arg);
        }
        return std::string();
      });
  if (const auto stop = call.Parse({options, sites})) return *stop;
  CliEnv& env = call.env;
  if (o.sites.empty()) return UsageError(env, "correct needs at least one EDI file");
  if (!o.out_file.empty() && !o.out_dir.empty()) return UsageError(env, "give -o or -d, not both");
  if (!o.out_file.empty() && o.sites.size() > 1) {
    return UsageError(env, "-o takes one site; use -d DIR for several");
  }
  if (o.out_file.empty() && o.out_dir.empty() && o.sites.size() > 1) {
    return UsageError(env, "several sites need -d DIR");
  }
  if ((!o.tem.empty()) + (!o.model.empty()) + (!o.tem_data.empty()) > 1) {
    return UsageError(env, "give one reference: --model, --tem or --tem-data");
  }
  if ((!o.tem_station.empty() || !o.tem_frequency.empty()) && o.tem.empty() && o.tem_data.empty()) {
    return UsageError(env,
                      "--tem-station and --tem-frequency choose among the TEM data of --tem "
                      "or --tem-data");
  }
  if ((o.tem_radius > 0 || o.layers > 0 || o.threads > 0) && o.tem_data.empty()) {
    return UsageError(env, "--tem-radius, --layers and --threads go with --tem-data");
  }
  if (o.layers == 1 || o.layers > 6) return UsageError(env, "--layers takes 2 to 6 layers");
  if (o.at_auto && o.method == Method::kScalar) {
    return UsageError(env, "--at auto chooses a tie point of the tensor method");
  }
  // The tie point of the tensor method has no meaning for the scalar method: said, not ignored.
  if ((o.at > 0 || o.at_auto || o.points > 0) && o.method != Method::kTensor &&
      (o.method == Method::kScalar || !o.tem.empty() || !o.tem_data.empty())) {
    const std::string which = o.method == Method::kScalar ? "--method scalar"
                              : !o.tem.empty()            ? "the default with --tem"
                                                          : "the default with --tem-data";
    return UsageError(env,
                      "--at and --points choose the tie point of the tensor method; the "
                      "scalar method (" +
                          which + ") takes none");
  }
  // Two outputs that are one file are refused before anything is made.
  OutputNames names("correct them into different folders");
  const std::vector<PlannedOutput> outputs = PlanOutputs(o, names);
  if (auto shared = names.ClaimAll(outputs)) {
    ReportError(env, *shared);  // a usage error, told without the usage
    return 2;
  }
  // No site's output may replace any input of the run, whichever site reads it.
  std::vector<std::string> inputs;
  for (const auto& site : o.sites) {
    inputs.push_back(site);
    if (o.tem.empty() && o.tem_data.empty()) inputs.push_back(ModelFor(o, site));
  }
  for (const std::string* tem : {&o.tem, &o.tem_data}) {
    if (!tem->empty()) {
      for (std::string& file : TemInputFiles(*tem)) inputs.push_back(std::move(file));
    }
  }
  InputFiles all_inputs(inputs);
  // The output folder is made once the command is known to be right, and every output is checked
  // before the TEM data are inverted and the first site is written; the folder goes again when
  // the run stops before that.
  OutputFolder folder;
  if (auto error = PrepareOutputs(o.out_dir, outputs, o.force, all_inputs, folder)) {
    ReportError(env, *error);
    return 1;
  }

  // The TEM data are read once.
  Shared shared;
  SiteReference tem_reference;
  if (!o.tem.empty()) {
    std::vector<std::string> notes;
    if (auto error = ReadTemReference(o, tem_reference, notes)) {
      ReportFileMessage(env.err, o.tem, *error);
      return 1;
    }
    for (const auto& note : notes) env.err << o.tem << ": " << note << "\n";
    shared.tem = &tem_reference;
  }
  std::unique_ptr<TemRun> tem_run;
  if (!o.tem_data.empty()) {
    tem_run = std::make_unique<TemRun>();
    if (auto error = PrepareTemRun(o, *tem_run)) {
      ReportFileMessage(env.err, o.tem_data, *error);
      return 1;
    }
    for (const auto& note : tem_run->data.notes) env.err << o.tem_data << ": " << note << "\n";
    shared.tem_run = tem_run.get();
  }
  folder.Keep();
  const std::string date = CorrectionDate();

  const bool to_stdout = o.out_file.empty() && o.out_dir.empty();
  const bool batch = o.sites.size() > 1;
  const bool progress = batch && env.err_is_terminal;
  std::size_t failed = 0, pictures_failed = 0;
  // Only what the report and the survey plot need is kept of each site, so that a batch of any
  // size runs in the same memory.
  TextLines report = {kReportHeader};
  std::vector<SurveySite> plotted;
  for (std::size_t i = 0; i < o.sites.size(); ++i) {
    const std::string& site = o.sites[i];
    if (progress) Progress(env, i, o.sites.size(), site);
    std::ostringstream site_err;
    SiteRow row;
    if (!CorrectSite(o, site, i, shared, date, all_inputs, env, site_err, to_stdout, &row)) {
      ++failed;
    }
    if (row.picture_failed) ++pictures_failed;
    if (!site_err.str().empty()) {
      if (progress) env.err << "\r\033[K";
      env.err << site_err.str();
    }
    if (!o.report.empty()) report.push_back(ReportLine(row));
    if (!o.survey_plot.empty() && row.status == SiteStatus::kCorrected) {
      plotted.push_back({row.site, row.method == CorrectionMethod::kScalar, row.factor, row.low,
                         row.high, row.lat, row.lon});
    }
  }
  if (progress) env.err << "\r\033[K";
  if (batch) {
    env.err << o.sites.size() - failed << " corrected, " << failed << " failed";
    if (pictures_failed > 0) {
      env.err << "; " << pictures_failed << (pictures_failed == 1 ? " picture" : " pictures")
              << " not written";
    }
    env.err << "\n";
  }
  if (!o.report.empty()) {
    if (auto error = WriteOutput(env, o.report, report, o.force, inputs)) {
      ReportError(env, *error);
      return 1;
    }
  }
  if (!o.survey_plot.empty()) {
    std::string bytes;
    std::optional<std::string> error = kNoPlotting;
    if (env.survey_plot) {
      error = env.survey_plot(plotted, PictureFormatOf(o.survey_plot).value_or(PictureFormat::kPng),
                              bytes);
    }
    if (!error) error = WriteBytesSafely(o.survey_plot, bytes, o.force, inputs);
    if (error) {
      ReportError(env, *error);
      return 1;
    }
  }
  return failed == 0 && pictures_failed == 0 ? 0 : 1;
}

}  // namespace ss
