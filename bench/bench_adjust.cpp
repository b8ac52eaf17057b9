// "Adjust !" on a 150-frequency sounding: correction matrix, 150 corrected tensors with their
// curves and points, and the corrected EDI text.
#include <benchmark/benchmark.h>

#include "app/form_state.h"
#include "common/edi_text.h"

namespace {

void BM_Adjust150(benchmark::State& state) {
  ss::FormState form;
  form.memo1.SetLines(ss::testing::EdiLines(ss::testing::HalfSpaceRows(150, 100, 1e4, 0.6, 1.8)));
  form.GetMtTensor();
  form.memo3.SetLines({"100 300", "30 2000", "500 9999"});
  form.LoadModel();
  form.SetReferencePoints(50);
  form.SelectTiePoint(20);
  for (auto _ : state) {
    form.Adjust();
    benchmark::DoNotOptimize(form.memo4.lines().data());
  }
  if (!form.status.empty()) state.SkipWithError(form.status.c_str());
}
BENCHMARK(BM_Adjust150)->Unit(benchmark::kMicrosecond);

}  // namespace
