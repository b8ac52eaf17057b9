// staticshift-cli temix FILE.tem and staticshift-cli forward-check: the two actions behind the
// window's disabled controls, "Get Temix data" and "MTforward".
#include <ostream>

#include "cli/commands.h"
#include "forward/forward_check.h"

namespace ss {

int CmdTemix(const Invocation& call) {
  std::string path;
  if (const auto stop =
          call.Parse({{}, OnePositional(path, "temix takes exactly one TEMIX file")})) {
    return *stop;
  }
  CliEnv& env = call.env;
  FormState state;
  state.max_view_bytes = kMaxInputBytes;
  if (const ActionResult opened = state.OpenTemixFile(path); !opened.ok) {
    ReportError(env, opened.message);
    return 1;
  }
  if (const ActionResult read = state.GetTemixData(); !read.ok) {
    ReportFileMessage(env.err, path, read.message);
    return 1;
  }
  const Workspace& ws = state.ws;
  env.out << "# i\tperiod\trho\n";
  for (int i = 1; i <= ws.ntem; ++i) {
    env.out << i << '\t' << Format17(ws.temperiod[i]) << '\t' << Format17(ws.temrho[i]) << '\n';
  }
  return 0;
}

int CmdForwardCheck(const Invocation& call) {
  bool table_source = false;
  if (const auto stop = call.Parse({{FlagOption("--table-source", table_source)},
                                    NoPositionals("forward-check takes no arguments")})) {
    return *stop;
  }
  if (table_source) {
    call.env.out << ForwardCheckTableSource();
    return 0;
  }
  FormState state;
  state.RunForwardCheck();
  for (const std::string& line : state.memo2.lines()) call.env.out << line << '\n';
  return 0;
}

}  // namespace ss
