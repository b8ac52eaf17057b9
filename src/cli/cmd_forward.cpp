// staticshift-cli forward FILE.mod PERIOD... | --periods-of FILE.edi: the layered model's response.
#include <cmath>
#include <ostream>

#include "cli/commands.h"
#include "core/numconv.h"
#include "model/layered_forward.h"

namespace ss {

bool GetTdemModelForCli(FormState& state, const std::string& path, CliEnv& env) {
  if (auto r = state.OpenModelFile(path); !r.ok) {
    env.err << "staticshift-cli: " << r.message << "\n";
    return false;
  }
  if (auto r = state.LoadModel(); !r.ok) {
    env.err << path << ": " << TrimLeadingBlanks(r.message) << "\n";
    return false;
  }
  return true;
}

int CmdForward(const std::vector<std::string>& args, CliEnv& env) {
  if (IsHelp(args)) {
    env.out << "usage: staticshift-cli forward FILE.mod PERIOD...\n"
               "       staticshift-cli forward FILE.mod --periods-of FILE.edi\n"
               "Reads the model as \"Get TDEM model\" does and prints its MT response at the\n"
               "periods given in seconds, or at the periods of the sounding in file order.\n";
    return 0;
  }
  std::string model_path, edi_path;
  std::vector<double> periods;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--periods-of") {
      if (i + 1 >= args.size()) return UsageError(env, "--periods-of needs an EDI file");
      edi_path = args[++i];
    } else if (model_path.empty()) {
      model_path = a;
    } else {
      double p = 0;
      if (!StrToDouble(a, p)) return UsageError(env, "'" + a + "' is not a period in seconds");
      periods.push_back(p);
    }
  }
  if (model_path.empty()) return UsageError(env, "forward needs a model file");
  if (periods.empty() == edi_path.empty()) {
    return UsageError(env, "give either periods or --periods-of FILE.edi");
  }

  FormState state;
  if (!GetTdemModelForCli(state, model_path, env)) return 1;
  if (!edi_path.empty()) {
    if (!ReadSoundingForCli(state, edi_path, TidyMode::kAuto, env)) return 1;
    for (int i = 1; i <= state.ws.nfreq; ++i) {
      periods.push_back(static_cast<double>(state.ws.period[i]));
    }
  }
  for (std::size_t i = 0; i < periods.size(); ++i) {
    if (!(periods[i] > 0) || !std::isfinite(periods[i])) {
      env.err << "staticshift-cli: period " << i + 1 << " is " << Format17(periods[i])
              << ": periods must be positive\n";
      return 1;
    }
  }

  const int n = static_cast<int>(periods.size());
  DArray p(1, 0.0), rhoa, phase;
  p.insert(p.end(), periods.begin(), periods.end());
  CArray z;
  LayeredForward(n, state.ws.nmodel, rhoa, p, state.ws.model, phase, z);
  for (int i = 1; i <= n; ++i) {
    if (!std::isfinite(rhoa[i]) || !std::isfinite(phase[i]) ||
        !std::isfinite(static_cast<double>(z[i].re)) ||
        !std::isfinite(static_cast<double>(z[i].im))) {
      env.err << model_path << ": the model's response is not finite at period " << Format17(p[i])
              << ": check the model\n";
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
