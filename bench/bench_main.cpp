// Benchmarks of the actions a user waits for. Run: build/release/bench/staticshift_bench
#include <benchmark/benchmark.h>

#include "app/form_state.h"
#include "common/edi_text.h"

namespace {

// "Get MT  tensor" on a 150-frequency EDI text (about 30 KB): read, commit, curves and points.
void BM_GetMtTensor150(benchmark::State& state) {
  ss::FormState form;
  // Values as EDI writers print them: "  1.234567E+02", six to a line.
  form.memo1.SetLines(
      ss::testing::EdiLines(ss::testing::HalfSpaceRows(150), 6, "", ss::testing::FieldText));
  std::size_t bytes = 0;
  for (const auto& l : form.memo1.lines()) bytes += l.size() + 1;
  for (auto _ : state) {
    form.GetMtTensor();
    benchmark::DoNotOptimize(form.ws.rhoxy[150]);
  }
  state.counters["text_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GetMtTensor150)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
