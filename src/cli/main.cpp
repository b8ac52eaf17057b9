// Entry point of staticshift-cli.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>

#include "cli/cli.h"
#include "cli/plot_loader.h"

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
  int code = 1;
  {
    // Pictures come from the plotting module, loaded at the first one.
    ss::PlotLoader plotting;
    env.plot = [&plotting](const ss::PlotSeries& series, ss::PictureFormat format,
                           std::string& bytes) {
      return plotting.RenderPlot(series, format, bytes);
    };
    env.survey_plot = [&plotting](const std::vector<ss::SurveySite>& sites,
                                  ss::PictureFormat format, std::string& bytes) {
      return plotting.RenderSurveyPlot(sites, format, bytes);
    };
    env.tem_plot = [&plotting](const ss::TemFitPicture& picture, ss::PictureFormat format,
                               std::string& bytes) {
      return plotting.RenderTemPlot(picture, format, bytes);
    };
    env.phase_tensor_plot = [&plotting](const ss::PhaseTensorPicture& picture,
                                        ss::PictureFormat format, std::string& bytes) {
      return plotting.RenderPhaseTensorPlot(picture, format, bytes);
    };
    try {
      code = ss::RunCli(args, env);
    } catch (const std::bad_alloc&) {
      std::cerr << "staticshift-cli: out of memory\n";
    } catch (const std::exception& e) {
      std::cerr << "staticshift-cli: " << e.what() << "\n";
    }
  }
  return FinishStandardOutput(code);
}
