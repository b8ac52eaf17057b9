// staticshift-cli tidy FILE.edi: "Tidy EDI" on a file, the tidied text on stdout.
#include <ostream>

#include "cli/commands.h"

namespace ss {

int CmdTidy(const Invocation& call) {
  std::string path;
  if (const auto stop = call.Parse({{}, OnePositional(path, "tidy takes exactly one EDI file")})) {
    return *stop;
  }
  const std::shared_ptr<const TextLines> text = LoadEdiForCli(path, true, call.env);
  if (!text) return 1;
  for (const auto& line : *text) call.env.out << line << '\n';
  return 0;
}

}  // namespace ss
