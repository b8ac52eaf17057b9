// Event handlers of the main window, run on its headless state.
#include "app/form_state.h"

#include "io/edi_reader.h"
#include "model/curves.h"

namespace ss {

const char* const kStatusContact = "   staticshift@mt-group.example";

namespace {

std::optional<std::string> LoadView(TextView& view, const std::string& path) {
  view.Clear();
  TextLines lines;
  if (auto error = LoadTextFile(path, lines)) return error;
  view.SetLines(std::move(lines));
  return std::nullopt;
}

void ClearSeries(PlotSeries& series, std::initializer_list<SeriesId> ids) {
  for (SeriesId id : ids) series[id].Clear();
}

}  // namespace

FormState::FormState() {
  InitWorkspace(ws);
}

std::optional<std::string> FormState::FileNameEdit1AcceptFileName(const std::string& path) {
  memo1_path_.clear();
  if (auto error = LoadView(memo1, path)) return error;
  memo1_path_ = path;
  using enum SeriesId;
  ClearSeries(series, {kRhoXX, kRhoXY, kRhoYX, kRhoYY, kAdjRhoXX, kAdjRhoXY, kAdjRhoYX, kAdjRhoYY,
                       kPhsXX, kPhsXY, kPhsYX, kPhsYY, kRotation, kReference});
  return std::nullopt;
}

std::optional<std::string> FormState::FileNameEdit2AcceptFileName(const std::string& path) {
  return LoadView(memo2, path);
}

std::optional<std::string> FormState::FileNameEdit3AcceptFileName(const std::string& path) {
  memo3_path_.clear();
  if (auto error = LoadView(memo3, path)) return error;
  memo3_path_ = path;
  return std::nullopt;
}

void FormState::Button1Click() {
  status.clear();
  EdiScratch scratch;
  if (auto error = ReadEdiImpedances(memo1.lines(), scratch)) {
    status = *error;
    return;
  }
  using enum SeriesId;
  ClearSeries(series, {kRhoXX, kRhoXY, kRhoYX, kRhoYY, kAdjRhoXX, kAdjRhoXY, kAdjRhoYX, kAdjRhoYY,
                       kPhsXX, kPhsXY, kPhsYX, kPhsYY, kRotation});
  ws.nfreq = scratch.nfreq;
  sounding_text_ = std::make_shared<const TextLines>(memo1.lines());
  sounding_path_ = memo1_path_;
  for (int i = 1; i <= ws.nfreq; ++i) {
    const auto& row = scratch.rows[i];
    auto d = [&row](int col) { return static_cast<double>(row[col]); };
    ws.freq[i] = d(kColFreq);
    ws.zrot[i] = d(kColRot);
    ws.zxxreal[i] = d(kColZxxReal);
    ws.zxximag[i] = d(kColZxxImag);
    ws.zxxvar[i] = d(kColZxxVar);
    ws.zxyreal[i] = d(kColZxyReal);
    ws.zxyimag[i] = d(kColZxyImag);
    ws.zxyvar[i] = d(kColZxyVar);
    ws.zyxreal[i] = d(kColZyxReal);
    ws.zyximag[i] = d(kColZyxImag);
    ws.zyxvar[i] = d(kColZyxVar);
    ws.zyyreal[i] = d(kColZyyReal);
    ws.zyyimag[i] = d(kColZyyImag);
    ws.zyyvar[i] = d(kColZyyVar);
    ComputeRow(ws, i);
    PlotRow(ws, i, series);
  }
  if (ws.nmodel != 0) {
    trackbar1.SetMin(1);
    trackbar1.SetMax(ws.nfreq / 3);
    ws.nref = trackbar1.position();
    button2_enabled = true;
  }
}

void FormState::UpDown1Click() {
  label1 = std::to_string(updown1.position());
}

}  // namespace ss
