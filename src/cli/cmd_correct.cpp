// staticshift-cli correct: the correction of one site or of a whole survey, each site read and
// corrected by the same code as the window's "Get MT  tensor" and "Adjust !".
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "app/corrected_file.h"
#include "app/site_view.h"
#include "app/survey.h"
#include "cli/commands.h"
#include "cli/correct_inputs.h"
#include "cli/output_plan.h"
#include "cli/survey_report.h"
#include "core/numconv.h"
#include "io/fixed_texts.h"
#include "io/safe_write.h"
#include "io/tem/tem_file_kind.h"

namespace ss {

namespace fs = std::filesystem;

namespace {

struct Options {
  std::vector<std::string> sites;
  CorrectRequest request;  // each site's reference and method
  std::string report;
  std::string survey_plot;
  std::string out_file;
  std::string out_dir;
  std::string plot;
  bool force = false;
};

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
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

std::string LastLine(const std::string& text) {
  std::string t = text;
  while (!t.empty() && t.back() == '\n') t.pop_back();
  const auto at = t.rfind('\n');
  return at == std::string::npos ? t : t.substr(at + 1);
}

// Runs one site. Failure lines ("FILE: MESSAGE") go to err; true when the site was corrected.
bool RunSite(const Options& o, const std::string& site, std::size_t index,
             const SharedReferences& shared, const std::string& date, InputFiles& all_inputs,
             CliEnv& env, std::ostream& err, bool to_stdout, SiteRow* report) {
  std::ostringstream messages;
  CliEnv quiet{env.out, messages, env.plot, false, env.survey_plot};
  auto fail = [&](const std::string& file, const std::string& message) {
    err << messages.str();
    ReportFileMessage(err, file, message);
    report->message = CommandLineWords(message);
    return false;
  };
  SiteRow& row = *report;
  row.site = fs::path(site).stem().string();
  row.edi = site;
  SiteInputs inputs;
  if (auto failed = SiteInputsFor(o.request, shared, index, site, quiet, inputs, row)) {
    if (failed->file.empty()) {  // the reader's own messages
      err << messages.str();
      row.message = LastLine(messages.str());
      return false;
    }
    return fail(failed->file, failed->message);
  }
  const Sounding& sounding = *inputs.sounding;
  if (!o.survey_plot.empty()) {  // only the survey plot needs where the site lies
    std::string why;
    row.lat = EdiCoordinate(*sounding.text, "LAT", &why);
    if (row.lat) row.lon = EdiCoordinate(*sounding.text, "LONG", &why);
    if (!why.empty()) row.notes.push_back(why + "; the site is left off the survey map");
    if (!row.lon) row.lat.reset();
  }
  SiteResult result;
  const bool scalar = inputs.method == CorrectionMethod::kScalar;
  if (auto error = CorrectSite(inputs, result)) {
    row.overlap = result.overlap;
    row.misfit_before = result.misfit_before;
    std::string message = SiteErrorText(*error);
    if (error->kind == SiteFailure::kTiePointOutOfRange) {
      message += " (--at takes 1 to " + std::to_string(inputs.points) + " here)";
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
  std::vector<std::string> inputs_read = {site, inputs.reference->path};
  // The inputs an output must not replace: this site's, and any other site's input at its path
  // (looked up only when something is there).
  auto inputs_and_any_at = [&](const std::string& path) {
    std::vector<std::string> all = inputs_read;
    if (std::string input = all_inputs.At(path); !input.empty()) all.push_back(input);
    return all;
  };
  if (to_stdout) {
    // The Output tab's blocks of the same corrected tensors.
    for (const auto& line : CorrectedBlocks(sounding, result)) env.out << line << '\n';
  } else {
    CorrectedEdi file;
    if (auto error = BuildCorrectedEdi(sounding, result, inputs.reference->path, date, file)) {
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
    const PlotSeries series = DrawSite(inputs, result);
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
  CorrectRequest& r = o.request;
  std::vector<Option> options = {
      TextOption("--model", "a file", r.model),
      TextOption("--tem", "a file", r.tem),
      TextOption("--tem-station", "a station name", r.tem_station),
      TextOption("--station", "a station name", r.tem_station),
      TextOption("--tem-data", "a file",
                 [&r](const std::string& v) {
                   r.tem_data.push_back(v);
                   return !v.empty();
                 }),
      TextOption("--tem-frequency", "a base frequency in Hz", r.tem_frequency),
      NumberOption("--tem-radius", "a distance in m",
                   [&r](double v) {
                     r.tem_radius = v;
                     return v > 0;
                   }),
      CountOption("--layers", r.layers),
      CountOption("--threads", r.threads),
      TextOption("--method", "scalar or tensor",
                 [&r](const std::string& v) {
                   if (v != "scalar" && v != "tensor") return false;
                   r.method = v == "scalar" ? CorrectionMethod::kScalar : CorrectionMethod::kTensor;
                   return true;
                 }),
      TextOption("--points", "a whole number >= 1",
                 [&r](const std::string& v) {
                   std::int32_t n = 0;
                   if (!StrToInt32(v, n) || n < 1) return false;
                   r.points = n;
                   return true;
                 }),
      TextOption("--at", "auto or a point number >= 1",
                 [&r](const std::string& v) {
                   if (v == "auto") {
                     r.at_auto = true;
                     return true;
                   }
                   std::int32_t n = 0;
                   if (!StrToInt32(v, n) || n < 1) return false;
                   r.at = n;
                   return true;
                 }),
      TextOption("--report", "a file name", o.report),
      TextOption("--survey-plot", "a file name",
                 [&o](const std::string& v) {
                   o.survey_plot = v;
                   return PictureFormatOf(v).has_value();
                 })
          .IfRefused(std::string("--survey-plot writes a ") + kPictureNames + " file"),
      TextOption("-o", "a file name", o.out_file),
      TextOption("-d", "a folder", o.out_dir),
      TextOption("--plot", "a file name",
                 [&o](const std::string& v) {
                   o.plot = v;
                   return PictureFormatOf(v).has_value();
                 })
          .IfRefused(std::string("--plot writes a ") + kPictureNames + " file"),
      FlagOption("--force", o.force),
  };
  for (Option& tidy : TidyOptions(r.tidy)) options.push_back(std::move(tidy));
  // A FILE.mod is the model of every site unless a model is named already.
  const Positionals sites =
      TakePositionals(0, kNoLimit, {}, [&o, &r](std::size_t, const std::string& arg) {
        if (EndsWith(arg, ".mod") && r.model.empty()) {
          r.model = arg;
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
  if ((!r.tem.empty()) + (!r.model.empty()) + (!r.tem_data.empty()) > 1) {
    return UsageError(env, "give one reference: --model, --tem or --tem-data");
  }
  if ((!r.tem_station.empty() || !r.tem_frequency.empty()) && r.tem.empty() && r.tem_data.empty()) {
    return UsageError(env,
                      "--tem-station and --tem-frequency choose among the TEM data of --tem "
                      "or --tem-data");
  }
  if ((r.tem_radius > 0 || r.layers > 0 || r.threads > 0) && r.tem_data.empty()) {
    return UsageError(env, "--tem-radius, --layers and --threads go with --tem-data");
  }
  if (r.layers == 1 || r.layers > 6) return UsageError(env, "--layers takes 2 to 6 layers");
  if (r.at_auto && r.method == CorrectionMethod::kScalar) {
    return UsageError(env, "--at auto chooses a tie point of the tensor method");
  }
  // The tie point of the tensor method has no meaning for the scalar method: said, not ignored.
  if ((r.at || r.at_auto || r.points) && r.method != CorrectionMethod::kTensor &&
      (r.method == CorrectionMethod::kScalar || !r.tem.empty() || !r.tem_data.empty())) {
    const std::string which = r.method == CorrectionMethod::kScalar ? "--method scalar"
                              : !r.tem.empty()                      ? "the default with --tem"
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
    if (r.tem.empty() && r.tem_data.empty()) inputs.push_back(ModelFor(r, site));
  }
  std::vector<std::string> tem_files = r.tem_data;
  if (!r.tem.empty()) tem_files.push_back(r.tem);
  for (const std::string& tem : tem_files) {
    for (std::string& file : TemInputFiles(tem)) inputs.push_back(std::move(file));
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

  // The TEM data are read once, before anything is made.
  SharedReferences shared;
  if (auto error = ReadSharedReferences(r, o.sites, shared)) {
    ReportFileMessage(env.err, r.tem.empty() ? r.tem_data.front() : r.tem, *error);
    return 1;
  }
  for (const auto& note : shared.notes) {
    env.err << (r.tem.empty() ? r.tem_data.front() : r.tem) << ": " << note << "\n";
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
    if (!RunSite(o, site, i, shared, date, all_inputs, env, site_err, to_stdout, &row)) {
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
