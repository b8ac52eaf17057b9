// "Adjust !": the static shift correction, its curves and the corrected EDI blocks; and the two
// Save actions of what it made.
#include <algorithm>
#include <filesystem>

#include "app/form_state.h"
#include "correction/adjust.h"
#include "correction/correction.h"
#include "io/edi/edi_writer.h"
#include "io/safe_write.h"
#include "plot/draw.h"

namespace ss {

ActionResult FormState::Adjust() {
  status.clear();
  const int m = ws.nref;
  if (m <= 0) return Report(ActionResult::Failed(" No TDEM model is loaded"));
  // The adjustment point: the one Label1 shows, pulled back to the slider's position, and never
  // beyond the reference points that exist.
  int k = tie_point < 1 ? 1 : tie_point;
  int bound = trackbar1.position();
  bound = std::min({bound, m, static_cast<int>(ws.refz.size()) - 1, ws.nfreq});
  if (bound < 1) return Report(ActionResult::Failed(" No TDEM model is loaded"));
  const bool pulled_back = bound < k;
  if (pulled_back) k = bound;
  if (!TensorInvertibleAt(ws, k)) {
    return Report(ActionResult::Failed(" Unable to adjust: the MT tensor at TDEM point " +
                                       std::to_string(k) + " has no inverse"));
  }

  if (pulled_back) {
    tie_point = k;
    updown1.SetMax(bound);
  }
  ws.adjpoint = k;
  AdjustSounding(ws, k);
  ShowCorrected(nullptr);
  correction_.point = k;
  correction_.points = m;
  correction_.period = ws.refperiod[static_cast<std::size_t>(k)];
  correction_.c = CorrectionMatrix(ws);
  output_label =
      SoundingName() + ", tied at TDEM point " + std::to_string(k) + " of " + std::to_string(m);
  return ActionResult::Done();
}

void FormState::ShowCorrected(const RowArray<std::array<bool, 4>>* known) {
  using enum SeriesId;
  for (SeriesId id :
       {kAdjRhoXX, kAdjRhoXY, kAdjRhoYX, kAdjRhoYY, kAdjPhsXX, kAdjPhsXY, kAdjPhsYX, kAdjPhsYY}) {
    series[id].Clear();
  }
  if (draw_charts) DrawCorrected(ws, series, known);
  if (write_output_tab) {
    memo4.SetLines(WriteCorrectedEdi(ws));
  } else {
    memo4.Clear();
  }
  correction_ = CorrectionSnapshot{};
  correction_.edi_text = sounding_text_;
  correction_.edi_doc = sounding_doc_;
  correction_.edi_read = sounding_read_;
  correction_.edi_path = sounding_path_;
  correction_.model_path = model_path_;
}

std::string FormState::SoundingName() const {
  return sounding_path_.empty() ? std::string("the EDI text")
                                : std::filesystem::path(sounding_path_).filename().string();
}

ActionResult FormState::ComposeCorrectedFile(const std::string& date, CorrectedEdi& out) const {
  if (auto error = BuildCorrectedEdi(correction_, date, out)) return ActionResult::Failed(*error);
  return ActionResult::Done();
}

ActionResult FormState::SaveCorrectedEdi(const std::string& path, bool overwrite) {
  status.clear();
  CorrectedEdi file;
  ActionResult composed = ComposeCorrectedFile(CorrectionDate(), file);
  if (!composed.ok) return Report(composed);
  if (auto error = WriteFileSafely(path, file.lines, overwrite,
                                   {correction_.edi_path, correction_.model_path})) {
    return Report(ActionResult::Failed(" Not saved: " + *error));
  }
  std::string saved = " Saved " + path;
  if (!file.left_out.empty()) {
    saved += "; left out:";
    for (const auto& b : file.left_out) saved += " " + b;
  }
  return Report(ActionResult::Done(saved));
}

ActionResult FormState::SavePlot(const std::string& path, const PlotRenderer& render,
                                 bool overwrite) {
  status.clear();
  if (!render) return Report(ActionResult::Failed(" Not saved: " + std::string(kNoPlotting)));
  const std::optional<PictureFormat> format = PictureFormatOf(path);
  if (!format) {
    return Report(ActionResult::Failed(" Not saved: " + path +
                                       " is not a picture's name: use .png, .svg or .jpg"));
  }
  std::string bytes;
  std::optional<std::string> error = render(series, *format, bytes);
  if (!error) {
    error = WriteBytesSafely(path, bytes, overwrite,
                             {memo1_path_, memo3_path_, sounding_path_, model_path_});
  }
  if (error) return Report(ActionResult::Failed(" Not saved: " + *error));
  return Report(ActionResult::Done(" Saved " + path));
}

bool FormState::CanSavePlot() const {
  for (int i = 0; i < kSeriesCount; ++i) {
    if (series.at(i).size() > 0) return true;
  }
  return false;
}

std::string FormState::ProposedPlotPath() const {
  const std::string& edi = !sounding_path_.empty() ? sounding_path_ : memo1_path_;
  if (edi.empty()) return "plot.png";
  return std::filesystem::path(edi).replace_extension(".png").string();
}

std::string FormState::ProposedCorrectedPath() const {
  return correction_.edi_path.empty() ? std::string("site_ss.edi")
                                      : CorrectedFileName(correction_.edi_path);
}

}  // namespace ss
