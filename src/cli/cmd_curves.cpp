// staticshift-cli curves FILE.edi: the measured curves of "Get MT  tensor" as a table.
#include <memory>
#include <ostream>

#include "app/site_view.h"
#include "cli/commands.h"

namespace ss {

// Prints one tab-separated row per frequency of a single EDI file, after a header line. The file
// is read into a sounding, which CommitSounding turns into the workspace's curves. The numbers
// come from the workspace, while the sounding's rows tell which components are known.
int CmdCurves(const Invocation& call) {
  TidyMode mode = TidyMode::kAuto;
  std::string path;
  if (const auto stop = call.Parse(
          {TidyOptions(mode), OnePositional(path, "curves takes exactly one EDI file")})) {
    return *stop;
  }
  CliEnv& env = call.env;
  Sounding sounding;
  if (!ReadSoundingForCli(path, mode, env, Placeholders::kMarkUnknown, sounding)) return 1;
  auto workspace = std::make_unique<Workspace>();
  const Workspace& ws = *workspace;
  CommitSounding(sounding, *workspace);
  env.out << "# i\tfreq\tperiod\trhoxx\trhoxy\trhoyx\trhoyy\tphsxx\tphsxy\tphsyx\tphsyy\n";
  for (int i = 1; i <= ws.nfreq; ++i) {
    auto f = [](long double v) { return Format17(static_cast<double>(v)); };
    // A component the file does not hold prints as an empty column.
    auto c = [&](int component, long double v) {
      // The rows count from 0 and the workspace arrays from 1, so i = 1 pairs rows[0] with
      // ws.rhoxx[1]. One flag covers both the resistivity and the phase of a component.
      return sounding.rows[static_cast<std::size_t>(i - 1)]
                     .known[static_cast<std::size_t>(component)]
                 ? f(v)
                 : std::string();
    };
    env.out << i << '\t' << f(ws.freq[i]) << '\t' << f(ws.period[i]) << '\t' << c(0, ws.rhoxx[i])
            << '\t' << c(1, ws.rhoxy[i]) << '\t' << c(2, ws.rhoyx[i]) << '\t' << c(3, ws.rhoyy[i])
            << '\t' << c(0, ws.phsxx[i]) << '\t' << c(1, ws.phsxy[i]) << '\t' << c(2, ws.phsyx[i])
            << '\t' << c(3, ws.phsyy[i]) << '\n';
  }
  return 0;
}

}  // namespace ss
