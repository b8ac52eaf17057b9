// How long the window takes to load a file into the EDI view and draw it, for files that are no
// EDI text (binary data, many lines, one huge line), and each action on a sounding of 150
// frequencies with the Plots page drawn again after it. Run by hand (scripts/bench runs it):
//   build/release/tests/ui/ui_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "common/edi_text.h"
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
  form.setErrorBox([](QWidget*, const QString&, const QString&) {});  // an empty file is refused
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
// The largest file the view takes (just under 16 MB), under the busy cursor while it loads.
void BM_LoadManyLines16MB(benchmark::State& s) {
  LoadAndDraw(s, ManyLines((16 << 20) / 64 - 1));
}
// 1024 lines of 8191 characters: every line cut in the view.
void BM_LoadLongLines8MB(benchmark::State& s) {
  std::string text;
  for (int i = 0; i < 1024; ++i) text += std::string(8191, static_cast<char>('a' + i % 26)) + "\n";
  LoadAndDraw(s, text);
}
// The window with a sounding of 150 frequencies and a model read, on the Plots page.
struct Loaded150 {
  ss::testing::TempDir tmp{"ui_bench"};
  ss::TForm1 form;
  Loaded150() {
    std::string edi;
    for (const auto& line : ss::testing::EdiLines(ss::testing::HalfSpaceRows(150))) {
      edi += line + "\n";
    }
    form.show();
    form.Button6Click();
    form.FileNameEdit1AcceptFileName(QString::fromStdString(tmp.WriteBytes("site.edi", edi)));
    form.FileNameEdit3AcceptFileName(
        QString::fromStdString(tmp.WriteBytes("site.mod", "100 250\n3 500\n40 1500\n250 9999\n")));
    form.Button1Click();
    form.Button5Click();
    form.PageControl1->setCurrentWidget(form.TabSheet1);
    QCoreApplication::processEvents();
    if (form.state().ws.nfreq != 150 || form.state().ws.nref == 0) {
      std::fprintf(stderr, "the 150-frequency set-up failed: %s\n", form.state().status.c_str());
      std::abort();
    }
  }
  // The action's handler, then the Plots page drawn as the screen would show it.
  void Time(benchmark::State& state, const std::function<void()>& action) {
    for (auto _ : state) {
      action();
      QCoreApplication::processEvents();
      benchmark::DoNotOptimize(form.TabSheet1->grab());
    }
  }
};

void BM_Action150_GetMtTensor(benchmark::State& s) {
  Loaded150 w;
  w.Time(s, [&] { w.form.Button1Click(); });
}
void BM_Action150_GetTdemModel(benchmark::State& s) {
  Loaded150 w;
  w.Time(s, [&] { w.form.Button5Click(); });
}
void BM_Action150_Slider(benchmark::State& s) {
  Loaded150 w;
  int position = 0;
  w.Time(s, [&] {
    w.form.TrackBar1->setSliderPosition(1 + position++ % 50);
    w.form.TrackBar1Click();
  });
}
void BM_Action150_Arrow(benchmark::State& s) {
  Loaded150 w;
  int step = 0;
  w.Time(s, [&] { w.form.UpDown1Click(step++ % 8 < 4 ? 1 : -1); });
}
void BM_Action150_Adjust(benchmark::State& s) {
  Loaded150 w;
  w.Time(s, [&] { w.form.Button2Click(); });
}
// The window made, shown and drawn for the first time (the part of the start-up after Qt's
// libraries are loaded and the application made).
void BM_WindowShown(benchmark::State& s) {
  for (auto _ : s) {
    ss::TForm1 form;
    form.show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(form.grab());
  }
}
BENCHMARK(BM_WindowShown)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Action150_GetMtTensor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Action150_GetTdemModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Action150_Slider)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Action150_Arrow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Action150_Adjust)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_LoadEmpty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinary4MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadManyLines8MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadManyLines16MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOneLine5MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLongLines8MB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // as the window does: numbers in the "C" form
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
