// staticshift-cli forward FILE.mod PERIOD... | --periods-of FILE.edi: the layered model's response.
#include <cmath>
#include <ostream>

#include "cli/commands.h"
#include "core/numconv.h"
#include "forward/layered_forward.h"

namespace ss {

// Prints the response of a layered model at periods typed as arguments or taken from an EDI file's
// frequencies. Both sources fill the same list, which is checked as a whole before one
// LayeredForward call computes every period. The results are checked too before the header goes
// out, so a refused run leaves no partial table.
int CmdForward(const Invocation& call) {
  std::string model_path, edi_path;
  std::vector<double> periods;
  // The model file, then the periods in seconds. A negative period is a period (refused below
  // with the others that are not positive), not an option.
  auto take = [&](std::size_t index, const std::string& arg) -> std::string {
    if (index == 0) {
      model_path = arg;
      return {};
    }
    double p = 0;
    if (!StrToDouble(arg, p)) return "'" + arg + "' is not a period in seconds";
    periods.push_back(p);
    return {};
  };
  Positionals positionals = TakePositionals(1, kNoLimit, "forward needs a model file", take);
  positionals.negative_numbers = true;
  if (const auto stop = call.Parse(
          {{TextOption("--periods-of", "an EDI file", edi_path)}, std::move(positionals)})) {
    return *stop;
  }
  CliEnv& env = call.env;
  // Equal means both sources are missing or both are given; exactly one must be present.
  if (periods.empty() == edi_path.empty()) {
    return UsageError(env, "give either periods or --periods-of FILE.edi");
  }

  LayeredModel model;
  if (!ReadModelForCli(model_path, env, model)) return 1;
  if (!edi_path.empty()) {
    Sounding sounding;
    if (!ReadSoundingForCli(edi_path, TidyMode::kAuto, env, Placeholders::kRefuse, sounding)) {
      return 1;
    }
    for (const TensorRow& row : sounding.rows) {
      // The division is done in extended precision and rounded once to double; a frequency of 0.01
      // gives 100 s.
      periods.push_back(static_cast<double>(1 / static_cast<extended>(row.freq)));
    }
  }
  // Written as !(x > 0) so that NaN, which fails every comparison, is refused along with zero and
  // negative periods.
  for (std::size_t i = 0; i < periods.size(); ++i) {
    if (!(periods[i] > 0) || !std::isfinite(periods[i])) {
      ReportError(env, "period " + std::to_string(i + 1) + " is " + Format17(periods[i]) +
                           ": periods must be positive");
      return 1;
    }
  }

  const int n = static_cast<int>(periods.size());
  // The response arrays are read from index 1, so p starts with a filler at index 0 and periods[0]
  // becomes p[1]. n counts the periods without the filler.
  DArray p(1, 0.0), rhoa, phase;
  p.insert(p.end(), periods.begin(), periods.end());
  CArray z;
  LayeredForward(n, model.nmodel, rhoa, p, model.model, phase, z);
  for (int i = 1; i <= n; ++i) {
    if (!std::isfinite(rhoa[i]) || !std::isfinite(phase[i]) ||
        !std::isfinite(static_cast<double>(z[i].re)) ||
        !std::isfinite(static_cast<double>(z[i].im))) {
      ReportFileMessage(
          env.err, model_path,
          "the model's response is not finite at period " + Format17(p[i]) + ": check the model");
      return 1;
    }
  }
  env.out << "# i\tperiod\trhoa\tphase\tre_z\tim_z\n";
  for (int i = 1; i <= n; ++i) {
    env.out << i << '\t' << Format17(p[i]) << '\t' << Format17(rhoa[i]) << '\t'
            << Format17(phase[i]) << '\t' << Format17(static_cast<double>(z[i].re)) << '\t'
            << Format17(static_cast<double>(z[i].im)) << '\n';
  }
  return 0;
}

}  // namespace ss
