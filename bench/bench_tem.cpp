// The TEM forward routine for 30 gates on a 5-layer earth and on a 30-layer mesh, one smooth
// inversion of a synthetic station, and the 51 stations of the real survey TEM100.AVG on one and
// two threads.
#include <benchmark/benchmark.h>

#include <cmath>

#include "forward/tem_forward.h"
#include "inversion/tem_inversion.h"
#include "io/tem/avg_transients.h"
#include "io/tem/tem_file_kind.h"

namespace {

ss::TemSounding Sounding() {
  ss::TemSounding s;
  s.setup.shape = ss::LoopShape::kSquare;
  s.setup.size = 100;
  for (int i = 0; i < 30; ++i) s.time.push_back(1e-5 * std::pow(10.0, 3.0 * i / 29));
  return s;
}

ss::TemEarth Mesh30() {
  ss::TemEarth e;
  for (int i = 0; i < 30; ++i) {
    e.rho.push_back(50 + 40 * std::sin(i / 4.0));
    if (i < 29) e.thickness.push_back(5 * std::pow(1.15, i));
  }
  return e;
}

void Forward(benchmark::State& state, const ss::TemEarth& earth) {
  const ss::TemSounding s = Sounding();
  ss::TemForward f;
  ss::TemForward::Prepare(s.setup, s.time, f);
  std::vector<double> dbdt;
  for (auto _ : state) {
    f.Response(earth, &dbdt, nullptr);
    benchmark::DoNotOptimize(dbdt.data());
  }
}

void BM_TemForward5Layers30Gates(benchmark::State& state) {
  Forward(state, {{30, 100, 10, 300, 50}, {20, 50, 100, 200}});
}
BENCHMARK(BM_TemForward5Layers30Gates)->Unit(benchmark::kMicrosecond);

void BM_TemForward30Layers30Gates(benchmark::State& state) {
  Forward(state, Mesh30());
}
BENCHMARK(BM_TemForward30Layers30Gates)->Unit(benchmark::kMicrosecond);

// The derivatives by ln rho of every layer of the mesh, as each step of the smooth inversion
// takes them.
void BM_TemJacobian30Layers30Gates(benchmark::State& state) {
  const ss::TemSounding s = Sounding();
  ss::TemForward f;
  ss::TemForward::Prepare(s.setup, s.time, f);
  std::vector<double> dbdt, jacobian;
  for (auto _ : state) {
    f.Jacobian(Mesh30(), false, dbdt, jacobian);
    benchmark::DoNotOptimize(jacobian.data());
  }
}
BENCHMARK(BM_TemJacobian30Layers30Gates)->Unit(benchmark::kMicrosecond);

void BM_TemSmoothInversion(benchmark::State& state) {
  ss::TemSounding s = Sounding();
  ss::TemForward f;
  ss::TemForward::Prepare(s.setup, s.time, f);
  f.Response({{100, 10, 300}, {60, 80}}, &s.dbdt, nullptr);
  for (auto _ : state) {
    ss::TemInversionResult r;
    ss::InvertTem(s, {}, r);
    benchmark::DoNotOptimize(r.chi2);
  }
}
BENCHMARK(BM_TemSmoothInversion)->Unit(benchmark::kMillisecond);

// Wall time: the threads work at once.
void BM_TemInvertSurvey(benchmark::State& state) {
  std::vector<ss::TemSounding> soundings;
  ss::TextLines lines, mde;
  std::vector<ss::AvgStationRead> stations;
  std::vector<std::string> notes;
  if (!ss::LoadTemFiles(std::string(STATICSHIFT_REALEDI_DIR) + "/pycsamt/TEM100.AVG", lines, mde) &&
      !ss::ReadAllAvgTransients(lines, mde, {}, stations, notes)) {
    for (const auto& s : stations) {
      if (s.sounding) soundings.push_back(*s.sounding);
    }
  }
  if (soundings.empty()) {
    state.SkipWithError("TEM100.AVG is absent");
    return;
  }
  for (auto _ : state) {
    const auto outcomes = ss::InvertTemMany(soundings, {}, static_cast<unsigned>(state.range(0)));
    benchmark::DoNotOptimize(outcomes.data());
  }
  state.counters["stations"] = static_cast<double>(soundings.size());
}
BENCHMARK(BM_TemInvertSurvey)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("threads")
    ->UseRealTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
