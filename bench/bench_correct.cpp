// End-to-end correction through staticshift-cli correct, in process: the bundled site alone, and
// a survey of 1,000 sites (copies of the bundled site, each with its model) in one batch.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "cli/cli.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSample = fs::path(STATICSHIFT_SOURCE_DIR) / "data" / "sample";

fs::path Scratch(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("staticshift_bench_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

int Run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  ss::CliEnv env{out, err, {}, false};
  return ss::RunCli(args, env);
}

// Read both files, reference curve, adjustment, complete corrected file written.
void BM_CorrectBundledSite(benchmark::State& state) {
  const fs::path dir = Scratch("one");
  const std::vector<std::string> args = {"correct", (kSample / "site.edi").string(), "-o",
                                         (dir / "site.edi").string(), "--force"};
  for (auto _ : state) {
    if (Run(args) != 0) state.SkipWithError("correct failed");
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_CorrectBundledSite)->Unit(benchmark::kMillisecond);

void BM_CorrectSurvey1000(benchmark::State& state) {
  constexpr int kSites = 1000;
  const fs::path dir = Scratch("survey");
  std::vector<std::string> args = {"correct"};
  for (int i = 0; i < kSites; ++i) {
    const std::string stem = "site" + std::to_string(i);
    fs::copy_file(kSample / "site.edi", dir / (stem + ".edi"));
    fs::copy_file(kSample / "site.mod", dir / (stem + ".mod"));
    args.push_back((dir / (stem + ".edi")).string());
  }
  for (const char* a : {"-d", "", "--force"}) args.push_back(a);
  args[args.size() - 2] = (dir / "out").string();
  for (auto _ : state) {
    if (Run(args) != 0) state.SkipWithError("correct failed");
  }
  state.SetItemsProcessed(state.iterations() * kSites);
  fs::remove_all(dir);
}
BENCHMARK(BM_CorrectSurvey1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
