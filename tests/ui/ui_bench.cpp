// How long the window takes to load a file into the EDI view and draw it, for files that are no
// EDI text: binary data, many lines, one huge line. Run by hand:
//   build/release/tests/ui/ui_bench
#include <benchmark/benchmark.h>

#include <QApplication>

#include "common/temp_dir.h"
#include "odd_files.h"
#include "ui/form1.h"

namespace {

std::string ManyLines(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i)
    s += "   1.000000E+03   6.309573E+02   3.981072E+02   6.309573E+01\n";
  return s;
}

// Accepting the file in FileNameEdit1, then drawing the Input page as the window would.
void LoadAndDraw(benchmark::State& state, const std::string& bytes) {
  const ss::testing::TempDir tmp("ui_bench");
  const std::string path = tmp.WriteBytes("load.edi", bytes);
  ss::TForm1 form;
  form.show();
  form.Button6Click();
  for (auto _ : state) {
    form.FileNameEdit1AcceptFileName(QString::fromStdString(path));
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(form.Memo1->grab());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_LoadEmpty(benchmark::State& s) {
  LoadAndDraw(s, "");
}
void BM_LoadBinary4MB(benchmark::State& s) {
  LoadAndDraw(s, ss::uitest::RandomBytes(4 << 20));
}
void BM_LoadManyLines8MB(benchmark::State& s) {
  LoadAndDraw(s, ManyLines(8 << 20 >> 6));
}
void BM_LoadOneLine5MB(benchmark::State& s) {
  LoadAndDraw(s, std::string(5 << 20, '7'));
}
// 1024 lines of 8191 characters: every line cut in the view.
void BM_LoadLongLines8MB(benchmark::State& s) {
  std::string text;
  for (int i = 0; i < 1024; ++i) text += std::string(8191, static_cast<char>('a' + i % 26)) + "\n";
  LoadAndDraw(s, text);
}
BENCHMARK(BM_LoadEmpty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinary4MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadManyLines8MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOneLine5MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLongLines8MB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
