// Entry point of staticshift-cli.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>

#include "cli/cli.h"
#ifdef STATICSHIFT_WITH_PLOT
#include "plot/plot_export.h"
#include "plot/survey_plot.h"
#endif

namespace {

// Whether everything written to standard output reached it (flushed and closed). A closed pipe
// ends the command quietly, as it would have without SIGPIPE ignored; any other failure is told.
int FinishStandardOutput(int code) {
  errno = 0;
  std::cout.flush();
  bool failed = !std::cout;
  int err = errno;
  if (std::fflush(stdout) != 0 && !failed) {
    failed = true;
    err = errno;
  }
  if (::close(STDOUT_FILENO) != 0 && !failed && errno != EBADF) {
    failed = true;
    err = errno;
  }
  if (!failed) return code;
  if (err == EPIPE) return 1;
  std::cerr << "staticshift-cli: cannot write standard output: "
            << (err != 0 ? std::strerror(err) : "write error") << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe ends the program quietly, whatever the parent set.
  std::signal(SIGPIPE, SIG_DFL);
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  ss::CliEnv env{std::cout, std::cerr, {}, isatty(STDERR_FILENO) != 0};
#ifdef STATICSHIFT_WITH_PLOT
  env.plot = [](const ss::FormState& state, const std::string& path) {
    return ss::WritePlotImage(state, path);
  };
  env.survey_plot = [](const std::vector<ss::SurveySite>& sites, const std::string& path) {
    return ss::WriteSurveyPlot(sites, path);
  };
#endif
  int code = 1;
  try {
    code = ss::RunCli(args, env);
  } catch (const std::bad_alloc&) {
    std::cerr << "staticshift-cli: out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << "staticshift-cli: " << e.what() << "\n";
  }
  return FinishStandardOutput(code);
}
