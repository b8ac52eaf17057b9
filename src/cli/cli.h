// The command-line companion: each subcommand reads its files with the readers the window uses and
// runs the routines behind the window's actions, so that what it prints and writes is what the
// window shows.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/phase_tensor_picture.h"
#include "app/survey.h"
#include "app/tem_fit.h"
#include "series/picture_format.h"

namespace ss {

struct CliEnv {
  std::ostream& out;
  std::ostream& err;
  PlotRenderer plot;                               // empty when the build has no plotting
  bool err_is_terminal = false;                    // progress bar on stderr for batch runs
  SurveyPlotRenderer survey_plot = {};             // empty when the build has no plotting
  TemPlotRenderer tem_plot = {};                   // empty when the build has no plotting
  PhaseTensorPlotRenderer phase_tensor_plot = {};  // empty when the build has no plotting
};

// Runs the subcommand in args (args[0] is the subcommand, without the program name), looked up
// in the table of commands (commands.cpp). Returns the process exit code: 0 success, 1 failed
// input, 2 usage error.
int RunCli(const std::vector<std::string>& args, CliEnv& env);

// Shortest decimal text that gives back the double, with 17 significant digits ("%.17g"),
// independent of the locale: the number format of every table the commands print (defined with
// the commands' shared pieces in common.cpp).
std::string Format17(double v);

}  // namespace ss
