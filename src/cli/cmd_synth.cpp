// staticshift-cli synth: a synthetic sounding with a static shift over a layered model.
#include <filesystem>
#include <ostream>

#include "cli/commands.h"
#include "core/numconv.h"
#include "io/safe_write.h"
#include "app/synth_file.h"

namespace ss {

namespace {

const char* const kSynthUsage =
    "usage: staticshift-cli synth MODEL.mod --shift-xy A --shift-yx B [--freqs HIGH:LOW:COUNT]\n"
    "                             [--noise PCT] [--seed S] -o SITE.edi [--force]\n"
    "Writes a synthetic sounding over the layered model (read as \"Get TDEM model\" reads it):\n"
    "Zxy = sqrt(A) Z, Zyx = -sqrt(B) Z, small diagonal components, COUNT frequencies log-spaced\n"
    "from HIGH down to LOW Hz (default 1000:0.001:40), complex Gaussian noise of PCT percent of\n"
    "each component's modulus (default 0) with matching variances, deterministic for a seed\n"
    "(default 1).\n";

bool ParsePositive(const std::string& text, double& value) {
  return StrToDouble(text, value) && value > 0;
}

}  // namespace

int CmdSynth(const std::vector<std::string>& args, CliEnv& env) {
  if (IsHelp(args)) {
    env.out << kSynthUsage;
    return 0;
  }
  SynthOptions o;
  std::string model_path, out_path;
  bool force = false, have_xy = false, have_yx = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string v;
    if (a == "--shift-xy" || a == "--shift-yx") {
      double factor = 0;
      if (!NextArg(args, i, v) || !ParsePositive(v, factor))
        return UsageError(env, a + " needs a factor > 0");
      (a == "--shift-xy" ? o.shift_xy : o.shift_yx) = factor;
      (a == "--shift-xy" ? have_xy : have_yx) = true;
    } else if (a == "--freqs") {
      std::int32_t count = 0;
      if (!NextArg(args, i, v)) return UsageError(env, "--freqs needs HIGH:LOW:COUNT");
      const auto first = v.find(':');
      const auto second = first == std::string::npos ? first : v.find(':', first + 1);
      if (second == std::string::npos || !ParsePositive(v.substr(0, first), o.high) ||
          !ParsePositive(v.substr(first + 1, second - first - 1), o.low) ||
          !StrToInt32(v.substr(second + 1), count) || count < 1 || count > 150 ||
          (count > 1 && !(o.high > o.low))) {
        return UsageError(env,
                          "--freqs needs HIGH:LOW:COUNT with HIGH > LOW > 0 and 1..150 "
                          "frequencies");
      }
      o.count = count;
    } else if (a == "--noise") {
      if (!NextArg(args, i, v) || !StrToDouble(v, o.noise) || o.noise < 0) {
        return UsageError(env, "--noise needs a percentage >= 0");
      }
    } else if (a == "--seed") {
      std::int32_t seed = 0;
      if (!NextArg(args, i, v) || !StrToInt32(v, seed) || seed < 0) {
        return UsageError(env, "--seed needs a whole number >= 0");
      }
      o.seed = static_cast<std::uint64_t>(seed);
    } else if (a == "-o") {
      if (!NextArg(args, i, out_path)) return UsageError(env, "-o needs a file name");
    } else if (a == "--force") {
      force = true;
    } else if (!a.empty() && a[0] == '-') {
      return UsageError(env, "unknown option '" + a + "'");
    } else if (model_path.empty()) {
      model_path = a;
    } else {
      return UsageError(env, "synth takes one model file");
    }
  }
  if (model_path.empty() || out_path.empty() || !have_xy || !have_yx) {
    return UsageError(env, "synth needs MODEL.mod, --shift-xy, --shift-yx and -o SITE.edi");
  }

  FormState state;
  if (!GetTdemModelForCli(state, model_path, env)) return 1;
  o.site = std::filesystem::path(out_path).stem().string();
  const TextLines lines = SynthesizeEdi(state.ws.model, state.ws.nmodel, o);
  if (auto error = WriteFileSafely(out_path, lines, force, {model_path})) {
    env.err << "staticshift-cli: " << *error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace ss
