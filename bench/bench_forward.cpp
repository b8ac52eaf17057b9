// LayeredForward for the three-layer check model at its 41 periods, and for a smooth 30-layer
// inversion model at 150 periods.
#include <benchmark/benchmark.h>

#include <cmath>

#include "forward/layered_forward.h"

namespace {

void BM_LayeredForward3Layers41Periods(benchmark::State& state) {
  // Slot 0 is unused: resistivities sit at 1 to 3 and the two thicknesses at 4 and 5, hence the
  // count 2 * 3 - 1 = 5 in the call.
  const ss::DArray values = {0, 100, 10, 300, 500, 500};
  ss::DArray periods(42), rhoa, phase;
  // k = -20 fills slot 1 with 1e-4 and k = 20 fills slot 41 with 1e4, five periods per decade.
  for (int k = -20; k <= 20; ++k) periods[k + 21] = std::pow(10.0, k / 5.0);
  ss::CArray z;
  for (auto _ : state) {
    ss::LayeredForward(41, 5, rhoa, periods, values, phase, z);
    benchmark::DoNotOptimize(rhoa.data());
  }
}
BENCHMARK(BM_LayeredForward3Layers41Periods)->Unit(benchmark::kMicrosecond);

void BM_LayeredForward30Layers150Periods(benchmark::State& state) {
  const int layers = 30;
  ss::DArray values(2 * layers);
  // The sine keeps every resistivity between 10 and 190, so above zero.
  for (int m = 1; m <= layers; ++m) values[m] = 10 + 90 * (1 + std::sin(m / 4.0));
  // Thicknesses fill slots 31 to 59; the bottom layer has none.
  for (int m = 1; m < layers; ++m) values[layers + m] = 10 * std::pow(1.2, m);
  ss::DArray periods(151), rhoa, phase;
  for (int i = 1; i <= 150; ++i) periods[i] = std::pow(10.0, -4 + 8.0 * (i - 1) / 149);
  ss::CArray z;
  for (auto _ : state) {
    ss::LayeredForward(150, 2 * layers - 1, rhoa, periods, values, phase, z);
    benchmark::DoNotOptimize(rhoa.data());
  }
}
BENCHMARK(BM_LayeredForward30Layers150Periods)->Unit(benchmark::kMicrosecond);

}  // namespace
