// staticshift-cli temix FILE.tem and staticshift-cli forward-check: the two actions behind the
// window's disabled controls, "Get Temix data" and "MTforward".
#include <ostream>

#include "cli/commands.h"
#include "model/forward_check.h"

namespace ss {

int CmdTemix(const std::vector<std::string>& args, CliEnv& env) {
  if (IsHelp(args)) {
    env.out << "usage: staticshift-cli temix FILE.tem\n"
               "Loads the TEMIX file as the window does, runs \"Get Temix data\" and prints one\n"
               "tab-separated row per data row: the equivalent MT period (time / 194) in seconds\n"
               "and the apparent resistivity in ohm.m.\n";
    return 0;
  }
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    return UsageError(env, "temix takes exactly one TEMIX file");
  }
  const std::string& path = args[0];
  FormState state;
  if (auto r = state.OpenTemixFile(path); !r.ok) {
    env.err << "staticshift-cli: " << r.message << "\n";
    return 1;
  }
  if (auto r = state.GetTemixData(); !r.ok) {
    env.err << path << ": " << TrimLeadingBlanks(r.message) << "\n";
    return 1;
  }
  const Workspace& ws = state.ws;
  env.out << "# i\tperiod\trho\n";
  for (int i = 1; i <= ws.ntem; ++i) {
    env.out << i << '\t' << Format17(ws.temperiod[i]) << '\t' << Format17(ws.temrho[i]) << '\n';
  }
  return 0;
}

int CmdForwardCheck(const std::vector<std::string>& args, CliEnv& env) {
  if (IsHelp(args)) {
    env.out << "usage: staticshift-cli forward-check [--table-source]\n"
               "Runs \"MTforward\" and prints the 123 lines it writes: expected and computed\n"
               "apparent resistivity, phase and real part of the impedance of the built-in\n"
               "three-layer model at its 41 periods.\n"
               "--table-source prints the expected-value table as C++ source, worked out afresh\n"
               "from the forward routine.\n";
    return 0;
  }
  if (args.size() == 1 && args[0] == "--table-source") {
    env.out << ForwardCheckTableSource();
    return 0;
  }
  if (!args.empty()) return UsageError(env, "forward-check takes no arguments");
  FormState state;
  state.RunForwardCheck();
  for (const std::string& line : state.memo2.lines()) env.out << line << '\n';
  return 0;
}

}  // namespace ss
