// staticshift-cli tem-synth: the transients a TEM system would measure over a layered model, as
// our transient text.
#include <cmath>
#include <filesystem>
#include <ostream>
#include <random>

#include "cli/commands.h"
#include "core/numconv.h"
#include "forward/tem_forward.h"
#include "io/model_reader.h"
#include "io/safe_write.h"
#include "io/tem/transient_text.h"

namespace ss {

namespace {

// "square:SIDE" or "circle:RADIUS", in m.
bool ParseLoop(const std::string& text, TemSetup& setup) {
  // "circle:50" splits at 6 into "circle" and "50".
  const auto colon = text.find(':');
  if (colon == std::string::npos) return false;
  const std::string shape = text.substr(0, colon);
  if (shape != "square" && shape != "circle") return false;
  setup.shape = shape == "square" ? LoopShape::kSquare : LoopShape::kCircle;
  // An infinite size would pass the test against 0, so it is refused separately; NaN already fails
  // the comparison.
  return StrToDouble(text.substr(colon + 1), setup.size) && setup.size > 0 &&
         std::isfinite(setup.size);
}

// FIRST:LAST:COUNT, log-spaced, FIRST < LAST, 2 to 200 gates.
bool ParseTimes(const std::string& text, std::vector<double>& times) {
  // A missing first colon makes b npos as well, so the test on b below covers both colons.
  const auto a = text.find(':');
  const auto b = a == std::string::npos ? a : text.find(':', a + 1);
  double first = 0, last = 0;
  std::int32_t count = 0;
  // The comparisons are written as negations so that NaN, for which every ordering test is false,
  // is refused too.
  if (b == std::string::npos || !StrToDouble(text.substr(0, a), first) ||
      !StrToDouble(text.substr(a + 1, b - a - 1), last) || !StrToInt32(text.substr(b + 1), count) ||
      !(first > 0) || !(last > first) || count < 2 || count > 200) {
    return false;
  }
  // Cleared only after the checks: a refused text leaves the gates as they were, and an accepted
  // one replaces the default gates instead of adding to them.
  times.clear();
  for (int i = 0; i < count; ++i) {
    // For 1e-5:1e-2:31 the ratio is 1000 and the exponent i / 30, so i = 10 gives 1e-4 and i = 30
    // gives 1e-2: ten steps per decade. A count of at least 2 keeps the divisor from being 0.
    times.push_back(first * std::pow(last / first, static_cast<double>(i) / (count - 1)));
  }
  return true;
}

}  // namespace

int CmdTemSynth(const Invocation& call) {
  std::string model_path, out_path, station = "1";
  TemSetup setup;
  setup.size = 100;
  std::vector<double> times;
  // The default gates go through the parser of --times itself, before the options are read, so a
  // given --times overrides them.
  ParseTimes("1e-5:1e-2:31", times);
  double noise = 0, floor = 0;
  int seed = 1;
  bool force = false;
  const std::vector<Option> options = {
      TextOption("--loop", "square:SIDE or circle:RADIUS (m)",
                 [&setup](const std::string& v) { return ParseLoop(v, setup); }),
      NumberOption("--ramp", "a time in s >= 0",
                   [&setup](double v) {
                     setup.ramp = v;
                     return v >= 0;
                   }),
      TextOption("--times", "FIRST:LAST:COUNT in s",
                 [&times](const std::string& v) { return ParseTimes(v, times); })
          .IfRefused("--times needs FIRST:LAST:COUNT with 0 < FIRST < LAST and 2..200 gates"),
      NumberOption("--noise", "a percentage >= 0",
                   [&noise](double v) {
                     noise = v;
                     return v >= 0;
                   }),
      NumberOption("--floor", "a level in V/(A m^2) >= 0",
                   [&floor](double v) {
                     floor = v;
                     return v >= 0;
                   }),
      TextOption("--station", "a station name", station),
      CountOption("--seed", seed),
      TextOption("-o", "a file name", out_path),
      FlagOption("--force", force),
  };
  if (const auto stop = call.Parse(
          {options, OnePositional(model_path, "tem-synth takes exactly one model file")})) {
    return *stop;
  }
  CliEnv& env = call.env;
  TextLines lines;
  if (auto error = LoadTextFile(model_path, lines, kMaxInputBytes, true)) {
    ReportError(env, *error);
    return 1;
  }
  LayeredModel model;
  if (auto error = ReadLayeredModel(lines, model)) {
    ReportFileMessage(env.err, model_path, *error);
    return 1;
  }
  // Comes before the model's values are copied into the earth below, so the forward routine gets
  // only a model that passed.
  if (auto error = CheckLayeredModel(model)) {
    ReportFileMessage(env.err, model_path, *error);
    return 1;
  }
  TemEarth earth;
  // The model array counts from 1: resistivities first, then thicknesses, with none for the
  // basement. With p = 3 the resistivities are elements 1 to 3 and the thicknesses elements 4 and
  // 5.
  const int p = model.layers();
  for (int i = 1; i <= p; ++i) earth.rho.push_back(model.model[i]);
  for (int i = 1; i < p; ++i) earth.thickness.push_back(model.model[p + i]);
  TemForward forward;
  if (auto error = TemForward::Prepare(setup, times, forward)) {
    ReportError(env, *error);
    return 1;
  }
  TemSounding s;
  s.station = station;
  s.setup = setup;
  s.time = times;
  forward.Response(earth, &s.dbdt, nullptr);
  // Noise: each gate's value times (1 + noise% N(0,1)) plus floor N(0,1); the error given is
  // what that noise is.
  std::mt19937_64 random(static_cast<std::uint64_t>(seed));
  // Both draws below are made at every gate, even where noise or floor is 0, so changing either
  // level keeps the same random numbers for a given seed.
  std::normal_distribution<double> normal;
  for (double& v : s.dbdt) {
    // Taken from the value before noise is added to it. The two parts are independent, so they add
    // in quadrature: 3% of 1e-6 is 3e-8, and with a floor of 4e-8 the error is 5e-8.
    const double error = std::hypot(noise / 100 * v, floor);
    // With neither noise nor floor the error list stays empty, so no zero errors are handed on.
    if (error > 0) s.error.push_back(error);
    v += noise / 100 * v * normal(random) + floor * normal(random);
  }
  std::string text;
  if (auto error = WriteTransientText(s, text)) {
    ReportError(env, *error);
    return 1;
  }
  if (out_path.empty()) {
    env.out << text;
    return 0;
  }
  if (auto error = WriteBytesSafely(out_path, text, force, {model_path})) {
    ReportError(env, *error);
    return 1;
  }
  return 0;
}

}  // namespace ss
