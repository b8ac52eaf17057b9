// staticshift-cli synth: a synthetic sounding with a static shift over a layered model.
#include <filesystem>
#include <optional>
#include <ostream>

#include "app/synth_file.h"
#include "cli/commands.h"
#include "core/numconv.h"
#include "io/safe_write.h"

namespace ss {

namespace {

// Turns the command line into SynthOptions and a layered model, has SynthesizeEdi build the EDI
// lines from them and writes those lines with WriteFileSafely. The two option parsers write
// straight into the options object while call.Parse runs, whereas the shifts and the strike wait
// in optionals, so that CmdSynth can tell an option left out from one given its default value.
// Combinations of options are checked before a model is read, and the output comes last, so an
// error in the options, a model or the synthesis leaves no file behind.
bool ParsePositive(const std::string& text, double& value) {
  return StrToDouble(text, value) && value > 0;
}

// HIGH:LOW:COUNT with HIGH > LOW > 0 (any HIGH > 0 for one frequency) and 1..150 frequencies.
bool ParseFrequencies(const std::string& text, SynthOptions& o) {
  // "1000:0.001:40" has its colons at 4 and 10, which cuts it into "1000", "0.001" and "40". With
  // no first colon, second becomes npos too, so the one test on second covers both.
  const auto first = text.find(':');
  const auto second = first == std::string::npos ? first : text.find(':', first + 1);
  std::int32_t count = 0;
  if (second == std::string::npos || !ParsePositive(text.substr(0, first), o.high) ||
      !ParsePositive(text.substr(first + 1, second - first - 1), o.low) ||
      !StrToInt32(text.substr(second + 1), count) || count < 1 || count > 150 ||
      (count > 1 && !(o.high > o.low))) {
    return false;
  }
  // Set only once everything has passed; high and low are filled during the test itself.
  o.count = count;
  return true;
}

// C11,C12,C21,C22: the four elements of a distortion matrix, row by row.
bool ParseDistortion(const std::string& text, SynthOptions& o) {
  RealMatrix2 c{};
  std::size_t start = 0;
  for (int k = 0; k < 4; ++k) {
    // Three fields end at a comma and the fourth runs to the end of the text, so too few commas
    // give npos and a refusal. k = 2 goes to row 1, column 0, which is C21.
    const std::size_t comma = k < 3 ? text.find(',', start) : text.size();
    if (comma == std::string::npos ||
        !StrToDouble(text.substr(start, comma - start),
                     c[static_cast<std::size_t>(k / 2)][static_cast<std::size_t>(k % 2)])) {
      return false;
    }
    start = comma + 1;
  }
  // Set only after all four numbers have parsed: CmdSynth takes a filled o.distortion to mean that
  // the option was given.
  o.distortion = c;
  return true;
}

}  // namespace

int CmdSynth(const Invocation& call) {
  SynthOptions o;
  std::optional<std::string> model_path;
  std::optional<double> shift_xy, shift_yx, strike;
  std::string tm_model_path;
  std::string out_path;
  // CountOption fills an int, so the default seed passes through this variable and goes back to
  // o.seed after parsing.
  int seed = static_cast<int>(o.seed);
  bool force = false;
  // The setter refers to the caller's optional, not to a copy, and stores the value before its
  // result says whether it is accepted.
  auto factor = [](std::optional<double>& into) {
    return [&into](double v) {
      into = v;
      return v > 0;
    };
  };
  const std::vector<Option> options = {
      NumberOption("--shift-xy", "a factor > 0", factor(shift_xy)),
      NumberOption("--shift-yx", "a factor > 0", factor(shift_yx)),
      TextOption("--freqs", "HIGH:LOW:COUNT",
                 [&o](const std::string& v) { return ParseFrequencies(v, o); })
          .IfRefused("--freqs needs HIGH:LOW:COUNT with HIGH > LOW > 0 and 1..150 frequencies"),
      NumberOption("--noise", "a percentage >= 0",
                   [&o](double v) {
                     o.noise = v;
                     return v >= 0;
                   }),
      CountOption("--seed", seed),
      TextOption("--distortion", "C11,C12,C21,C22",
                 [&o](const std::string& v) { return ParseDistortion(v, o); })
          .IfRefused("--distortion needs the four elements of C as C11,C12,C21,C22"),
      NumberOption("--strike", "an angle in degrees",
                   [&strike](double v) {
                     strike = v;
                     return true;
                   }),
      TextOption("--tm-model", "a model file", tm_model_path),
      TextOption("-o", "a file name", out_path),
      FlagOption("--force", force),
  };
  const Positionals model = TakePositionals(0, 1, "synth takes one model file",
                                            [&model_path](std::size_t, const std::string& arg) {
                                              model_path = arg;
                                              return std::string();
                                            });
  if (const auto stop = call.Parse({options, model})) return *stop;
  CliEnv& env = call.env;
  // Without a distortion both shifts are required, so --shift-xy alone stops here. --distortion
  // with --shift-xy passes this test and is stopped by the next one.
  if (!model_path || out_path.empty() || (!o.distortion && (!shift_xy || !shift_yx))) {
    return UsageError(
        env, "synth needs MODEL.mod, --shift-xy and --shift-yx (or --distortion) and -o SITE.edi");
  }
  if (o.distortion && (shift_xy || shift_yx)) {
    return UsageError(env, "give --shift-xy and --shift-yx, or --distortion, not both");
  }
  if (!o.distortion && (strike || !tm_model_path.empty())) {
    return UsageError(env, "--strike and --tm-model describe a distorted site: give --distortion");
  }
  // Neutral values for whatever was not given: shifts of 1 with a distortion, a strike of 0
  // without --strike.
  o.shift_xy = shift_xy.value_or(1);
  o.shift_yx = shift_yx.value_or(1);
  o.strike = strike.value_or(0);
  o.seed = static_cast<std::uint64_t>(seed);

  LayeredModel layered;
  if (!ReadModelForCli(*model_path, env, layered)) return 1;
  if (!tm_model_path.empty()) {
    LayeredModel tm;
    if (!ReadModelForCli(tm_model_path, env, tm)) return 1;
    o.tm_model = tm.model;
    o.tm_nmodel = tm.nmodel;
  }
  // The site is named after the output file: "out/A12.edi" gives "A12".
  o.site = std::filesystem::path(out_path).stem().string();
  TextLines lines;
  if (auto error = SynthesizeEdi(layered.model, layered.nmodel, o, lines)) {
    ReportFileMessage(env.err, out_path, *error + "; nothing written");
    return 1;
  }
  std::vector<std::string> inputs = {*model_path};
  if (!tm_model_path.empty()) inputs.push_back(tm_model_path);
  if (auto error = WriteFileSafely(out_path, lines, force, inputs)) {
    ReportError(env, *error);
    return 1;
  }
  return 0;
}

}  // namespace ss
