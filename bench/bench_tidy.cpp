// "Tidy EDI" on the largest impedance file of the real EDI files beside the project.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>

#include "io/edi/edi_tidy.h"

namespace {

// The largest .edi file (in bytes) under the real-file folder that tidies; empty lines when
// there is none.
ss::TextLines LargestTidyFile(std::string& name) {
  namespace fs = std::filesystem;
  ss::TextLines best;
  std::uintmax_t best_size = 0;
  std::error_code ec;
  const fs::path dir(STATICSHIFT_REALEDI_DIR);
  if (!fs::is_directory(dir, ec)) return best;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
    if (!e.is_regular_file() || e.path().extension() != ".edi" || e.file_size() <= best_size) {
      continue;
    }
    ss::TextLines lines;
    ss::TidiedEdi tidied;
    if (ss::LoadTextFile(e.path().string(), lines) || ss::TidyEdi(lines, tidied)) continue;
    best = std::move(lines);
    best_size = e.file_size();
    name = fs::relative(e.path(), dir).generic_string();
  }
  return best;
}

void BM_TidyLargestRealEdi(benchmark::State& state) {
  std::string name;
  const ss::TextLines lines = LargestTidyFile(name);
  if (lines.empty()) {
    state.SkipWithError("no real EDI file to tidy at " STATICSHIFT_REALEDI_DIR);
    return;
  }
  ss::TidiedEdi tidied;
  for (auto _ : state) {
    auto error = ss::TidyEdi(lines, tidied);
    benchmark::DoNotOptimize(error);
    benchmark::DoNotOptimize(tidied.lines.data());
  }
  std::size_t bytes = 0;
  for (const auto& l : lines) bytes += l.size() + 1;
  state.SetLabel(name);
  state.counters["rows"] = tidied.rows;
  state.counters["text_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TidyLargestRealEdi)->Unit(benchmark::kMicrosecond);

}  // namespace
