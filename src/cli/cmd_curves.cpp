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

int CmdCurves(const std::vector<std::string>& args, CliEnv& env) {
  if (IsHelp(args)) {
    env.out << "usage: staticshift-cli curves FILE.edi\n"
               "Loads the EDI file as the window does, runs \"Get MT  tensor\" and prints one\n"
               "tab-separated row per frequency.\n";
    return 0;
  }
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    return UsageError(env, "curves takes exactly one EDI file");
  }
  const std::string& path = args[0];
  FormState state;
  if (auto error = state.FileNameEdit1AcceptFileName(path)) {
    env.err << "staticshift-cli: " << *error << "\n";
    return 1;
  }
  state.Button1Click();
  if (!state.status.empty()) {
    env.err << path << ": " << TrimLeadingBlanks(state.status) << "\n";
    return 1;
  }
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
