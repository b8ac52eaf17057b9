// staticshift-cli tidy FILE.edi: "Tidy EDI" on a file, the tidied text on stdout.
#include <ostream>

#include "cli/commands.h"

namespace ss {

int CmdTidy(const Invocation& call) {
  std::string path;
  if (const auto stop = call.Parse({{}, OnePositional(path, "tidy takes exactly one EDI file")})) {
    return *stop;
  }
  FormState state;
  if (!LoadEdiForCli(state, path, true, call.env)) return 1;
  for (const auto& line : state.memo1.lines()) call.env.out << line << '\n';
  return 0;
}

}  // namespace ss
