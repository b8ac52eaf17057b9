// Running staticshift-cli's commands in process, for CLI tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "common/temp_dir.h"

namespace ss::testing {

struct CliRun {
  int code;
  std::string out, err;
};

// Runs the command without plotting; terminal tells whether stderr counts as a terminal.
inline CliRun Cli(const std::vector<std::string>& args, bool terminal = false) {
  std::ostringstream out, err;
  CliEnv env{out, err, {}, terminal};
  const int code = RunCli(args, env);
  return {code, out.str(), err.str()};
}

}  // namespace ss::testing
