// The TEM forward routine's transients for one earth and loop, printed in full precision, for
// bench/tem_forward_numpy.py to check its own against.
//
//   tem_forward_dump square|circle SIZE_M RAMP_S RHO,RHO,... [H,H,...] -- T_S T_S ...
//
// prints one line per time: t (s), -dBz/dt (V/(A m^2)), Bz (T/A).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "forward/tem_forward.h"

namespace {

std::vector<double> Numbers(const std::string& list) {
  std::vector<double> out;
  std::stringstream words(list);
  for (std::string word; std::getline(words, word, ',');) {
    if (!word.empty()) out.push_back(std::strtod(word.c_str(), nullptr));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::size_t dash = 0;
  while (dash < args.size() && args[dash] != "--") ++dash;
  if (dash < 4 || dash + 1 >= args.size()) {
    std::fprintf(stderr,
                 "usage: tem_forward_dump square|circle SIZE_M RAMP_S RHO,... [H,...] -- T_S...\n");
    return 2;
  }
  ss::TemSetup setup;
  setup.shape = args[0] == "circle" ? ss::LoopShape::kCircle : ss::LoopShape::kSquare;
  setup.size = std::strtod(args[1].c_str(), nullptr);
  setup.ramp = std::strtod(args[2].c_str(), nullptr);
  ss::TemEarth earth{Numbers(args[3]), dash > 4 ? Numbers(args[4]) : std::vector<double>{}};
  std::vector<double> times;
  for (std::size_t i = dash + 1; i < args.size(); ++i) {
    times.push_back(std::strtod(args[i].c_str(), nullptr));
  }
  ss::TemForward forward;
  if (const auto error = ss::TemForward::Prepare(setup, times, forward)) {
    std::fprintf(stderr, "tem_forward_dump: %s\n", error->c_str());
    return 1;
  }
  // The routine takes the earth as it is (TemEarth): checked here, where it enters.
  bool positive = !earth.rho.empty() && earth.thickness.size() + 1 == earth.rho.size();
  for (const auto* values : {&earth.rho, &earth.thickness}) {
    for (const double v : *values) positive = positive && v > 0 && v < INFINITY;
  }
  if (!positive) {
    std::fprintf(stderr,
                 "tem_forward_dump: give N > 0 resistivities and N - 1 thicknesses, all "
                 "positive and finite\n");
    return 1;
  }
  std::vector<double> dbdt, bz;
  forward.Response(earth, &dbdt, &bz);
  for (std::size_t i = 0; i < times.size(); ++i) {
    std::printf("%.17g %.17g %.17g\n", times[i], dbdt[i], bz[i]);
  }
  return 0;
}
