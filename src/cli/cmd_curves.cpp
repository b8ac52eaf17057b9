// staticshift-cli curves FILE.edi: the measured curves of "Get MT  tensor" as a table.
#include <ostream>

#include "cli/commands.h"

namespace ss {

bool IsHelp(const std::vector<std::string>& args) {
  for (const auto& a : args) {
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

bool NextArg(const std::vector<std::string>& args, std::size_t& i, std::string& value) {
  if (i + 1 >= args.size()) return false;
  value = args[++i];
  return true;
}

int CmdCurves(const std::vector<std::string>& args, CliEnv& env) {
  if (IsHelp(args)) {
    env.out << "usage: staticshift-cli curves [--tidy | --no-tidy] FILE.edi\n"
               "Loads the EDI file as the window does, runs \"Get MT  tensor\" and prints one\n"
               "tab-separated row per frequency. A file that reader refuses, or in which it would\n"
               "take a placeholder (the EMPTY value, 1.0E32) for data, is tidied first (\"Tidy\n"
               "EDI\"), and stderr says so. --tidy always tidies first; --no-tidy never does.\n";
    return 0;
  }
  TidyMode mode = TidyMode::kAuto;
  std::vector<std::string> files;
  for (const auto& a : args) {
    if (a == "--tidy") {
      mode = TidyMode::kAlways;
    } else if (a == "--no-tidy") {
      mode = TidyMode::kNever;
    } else if (a.empty() || a[0] == '-') {
      return UsageError(env, "unknown option '" + a + "'");
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 1) return UsageError(env, "curves takes exactly one EDI file");
  const std::string& path = files[0];
  FormState state;
  if (!ReadSoundingForCli(state, path, mode, env)) return 1;
  const Workspace& ws = state.ws;
  env.out << "# i\tfreq\tperiod\trhoxx\trhoxy\trhoyx\trhoyy\tphsxx\tphsxy\tphsyx\tphsyy\n";
  for (int i = 1; i <= ws.nfreq; ++i) {
    auto f = [](long double v) { return Format17(static_cast<double>(v)); };
    env.out << i << '\t' << f(ws.freq[i]) << '\t' << f(ws.period[i]) << '\t' << f(ws.rhoxx[i])
            << '\t' << f(ws.rhoxy[i]) << '\t' << f(ws.rhoyx[i]) << '\t' << f(ws.rhoyy[i]) << '\t'
            << f(ws.phsxx[i]) << '\t' << f(ws.phsxy[i]) << '\t' << f(ws.phsyx[i]) << '\t'
            << f(ws.phsyy[i]) << '\n';
  }
  return 0;
}

}  // namespace ss
