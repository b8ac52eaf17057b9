// staticshift-cli curves FILE.edi: the measured curves of "Get MT  tensor" as a table.
#include <ostream>

#include "cli/commands.h"

namespace ss {

int CmdCurves(const Invocation& call) {
  TidyMode mode = TidyMode::kAuto;
  std::string path;
  if (const auto stop = call.Parse(
          {TidyOptions(mode), OnePositional(path, "curves takes exactly one EDI file")})) {
    return *stop;
  }
  CliEnv& env = call.env;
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
