// staticshift-cli correct: the correction of one site or of a whole survey, each site run
// through the window's actions as a user would run it.
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

#include "cli/commands.h"
#include "io/edi_complete.h"
#include "io/safe_write.h"

namespace ss {

namespace fs = std::filesystem;

namespace {

struct Options {
  std::vector<std::string> sites;
  std::string model;
  int points = -1;
  int at = -1;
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

// Renders the charts into a temporary file beside path, then moves it into place.
std::string WritePlot(const CliEnv& env, const FormState& state, const std::string& path,
                      bool force, const std::vector<std::string>& inputs) {
  if (!env.plot) return kNoPlotting;
  return WriteThroughTempFile(
             path, [&](const std::string& temp) { return env.plot(state, temp); }, force, inputs)
      .value_or("");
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

// The same file, whether it exists yet or not.
std::string Normal(const std::string& path) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? fs::absolute(path).lexically_normal().string() : p.string();
}

// Two sites that would write the same output: a message naming both, before anything is written.
std::optional<std::string> SharedOutput(const Options& o) {
  std::map<std::string, std::string> writer;  // output -> the site that writes it
  for (const auto& site : o.sites) {
    const Outputs out = OutputsFor(o, site);
    for (const std::string* path : {&out.edi, &out.plot}) {
      if (path->empty()) continue;
      const auto [it, added] = writer.emplace(Normal(*path), site);
      if (!added && it->second != site) {
        return it->second + " and " + site + " would both write " + *path +
               "; correct them into different folders";
      }
      if (!added) return site + " is given twice";
    }
  }
  return std::nullopt;
}

// The inputs of the run by the file they are (device and inode), so that an output that would
// replace any of them is found without comparing every output with every input.
class InputFiles {
 public:
  explicit InputFiles(const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
      struct stat st {};
      if (::stat(path.c_str(), &st) == 0) files_.emplace(std::pair{st.st_dev, st.st_ino}, path);
    }
  }
  // The input that path is, if path exists and is one; else an empty string.
  std::string At(const std::string& path) const {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
    const auto it = files_.find(std::pair{st.st_dev, st.st_ino});
    return it == files_.end() ? std::string() : it->second;
  }

 private:
  std::map<std::pair<dev_t, ino_t>, std::string> files_;
};

// Runs one site. Failure lines ("FILE: MESSAGE") go to err; true when the site was corrected.
bool CorrectSite(const Options& o, const std::string& site, const std::string& date,
                 const InputFiles& all_inputs, CliEnv& env, std::ostream& err, bool to_stdout) {
  std::ostringstream messages;
  CliEnv quiet{env.out, messages, env.plot, false};
  FormState state;
  auto fail = [&](const std::string& file, const std::string& message) {
    err << messages.str();
    ReportFileMessage(err, file, message);
    return false;
  };
  if (!ReadSoundingForCli(state, site, o.tidy, quiet)) {
    err << messages.str();
    return false;
  }
  const std::string model = ModelFor(o, site);
  if (auto r = state.OpenModelFile(model); !r.ok) return fail(site, r.message);
  if (auto r = state.LoadModel(); !r.ok) return fail(model, r.message);
  if (o.points >= 0) {
    if (auto r = state.SetReferencePoints(o.points); !r.ok) return fail(site, r.message);
  }
  if (o.at >= 0) state.SelectTiePoint(o.at);
  if (auto r = state.Adjust(); !r.ok) return fail(site, r.message);

  const Outputs out = OutputsFor(o, site);
  std::vector<std::string> inputs = {site, model};
  for (const std::string* path : {&out.edi, &out.plot}) {
    if (std::string input = all_inputs.At(*path); !input.empty()) inputs.push_back(input);
  }
  if (to_stdout) {
    for (const auto& line : state.memo4.lines()) env.out << line << '\n';
  } else {
    CorrectedEdi file;
    if (auto r = state.ComposeCorrectedFile(date, file); !r.ok) return fail(site, r.message);
    if (auto error = WriteFileSafely(out.edi, file.lines, o.force, inputs)) {
      return fail(site, *error);
    }
    if (!file.left_out.empty()) {
      messages << site << ": left out of " << out.edi << ":";
      for (const auto& b : file.left_out) messages << " " << b;
      messages << "\n";
    }
  }
  if (!out.plot.empty()) {
    const std::string error = WritePlot(env, state, out.plot, o.force, inputs);
    if (!error.empty()) return fail(site, error);
  }
  err << messages.str();  // what was tidied or left out on the way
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
      CountOption("--points", o.points),
      CountOption("--at", o.at),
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
  if (!o.out_dir.empty()) {
    std::error_code ec;
    fs::create_directories(o.out_dir, ec);
    if (!fs::is_directory(o.out_dir, ec)) {
      ReportError(env, "cannot use " + o.out_dir + " as output folder");
      return 1;
    }
  }

  if (auto shared = SharedOutput(o)) {
    ReportError(env, *shared);  // a usage error, told without the usage
    return 2;
  }
  // No site's output may replace any input of the run, whichever site reads it.
  std::vector<std::string> inputs;
  for (const auto& site : o.sites) {
    inputs.push_back(site);
    inputs.push_back(ModelFor(o, site));
  }
  const InputFiles all_inputs(inputs);
  const std::string date = CorrectionDate();

  const bool to_stdout = o.out_file.empty() && o.out_dir.empty();
  const bool batch = o.sites.size() > 1;
  const bool progress = batch && env.err_is_terminal;
  std::size_t failed = 0;
  for (std::size_t i = 0; i < o.sites.size(); ++i) {
    const std::string& site = o.sites[i];
    if (progress) Progress(env, i, o.sites.size(), site);
    std::ostringstream site_err;
    if (!CorrectSite(o, site, date, all_inputs, env, site_err, to_stdout)) ++failed;
    if (!site_err.str().empty()) {
      if (progress) env.err << "\r\033[K";
      env.err << site_err.str();
    }
  }
  if (progress) env.err << "\r\033[K";
  if (batch) {
    env.err << o.sites.size() - failed << " corrected, " << failed << " failed\n";
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace ss
