// staticshift-cli tidy FILE.edi: "Tidy EDI" on a file, the tidied text on stdout. Also the
// loading of an EDI file shared by the commands that take one.
#include <ostream>

#include "cli/commands.h"

namespace ss {

bool LoadEdiForCli(FormState& state, const std::string& path, bool tidy, CliEnv& env) {
  if (auto r = state.OpenEdiFile(path); !r.ok) {
    env.err << "staticshift-cli: " << r.message << "\n";
    return false;
  }
  if (!tidy) return true;
  const ActionResult tidied = state.Tidy();
  if (!tidied.ok) {
    env.err << path << ": " << TrimLeadingBlanks(tidied.message) << "\n";
    return false;
  }
  env.err << TrimLeadingBlanks(tidied.message) << "\n";
  return true;
}

bool ReadSoundingForCli(FormState& state, const std::string& path, TidyMode mode, CliEnv& env) {
  if (!LoadEdiForCli(state, path, mode == TidyMode::kAlways, env)) return false;
  if (mode == TidyMode::kAuto) {
    if (const auto reason = state.ReasonToTidy()) {
      const ActionResult tidied = state.Tidy();
      if (!tidied.ok) {
        env.err << path << ": " << TrimLeadingBlanks(*reason) << "\n";
        env.err << path << ": " << TrimLeadingBlanks(tidied.message) << "\n";
        return false;
      }
      env.err << path << ": tidied first (" << TrimLeadingBlanks(*reason)
              << "): " << TrimLeadingBlanks(tidied.message) << "\n";
    }
  }
  const ActionResult read = state.GetMtTensor();
  if (read.ok) return true;
  env.err << path << ": " << TrimLeadingBlanks(read.message) << "\n";
  if (mode == TidyMode::kNever) {
    env.err << "hint: without --no-tidy, a standard EDI file is rewritten into the layout this "
               "reader takes\n";
  }
  return false;
}

int CmdTidy(const std::vector<std::string>& args, CliEnv& env) {
  if (IsHelp(args)) {
    env.out << "usage: staticshift-cli tidy FILE.edi\n"
               "Loads the EDI file as the window does, runs \"Tidy EDI\" and prints the tidied\n"
               "text, which \"Get MT  tensor\" reads; what changed goes to stderr.\n";
    return 0;
  }
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    return UsageError(env, "tidy takes exactly one EDI file");
  }
  FormState state;
  if (!LoadEdiForCli(state, args[0], true, env)) return 1;
  for (const auto& line : state.memo1.lines()) env.out << line << '\n';
  return 0;
}

}  // namespace ss
