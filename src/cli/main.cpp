// Entry point of staticshift-cli.
#include <unistd.h>

#include <iostream>
#include <new>

#include "cli/cli.h"
#ifdef STATICSHIFT_WITH_PLOT
#include "plot/plot_export.h"
#endif

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  ss::CliEnv env{std::cout, std::cerr, {}, isatty(STDERR_FILENO) != 0};
#ifdef STATICSHIFT_WITH_PLOT
  env.plot = [](const ss::FormState& state, const std::string& path) {
    return ss::WritePlotImage(state, path);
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
  std::cout.flush();
  return code;
}
