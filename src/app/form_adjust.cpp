// "Adjust !": the static shift correction, its curves and the corrected EDI blocks; and the two
// Save actions of what it made.
#include <algorithm>
#include <filesystem>

#include "app/form_state.h"
#include "app/site_view.h"
#include "io/edi/edi_writer.h"
#include "io/safe_write.h"
#include "plot/draw.h"

namespace ss {

ActionResult FormState::Adjust() {
  status.clear();
  const int m = ws.nref;
  const bool scalar = method == CorrectionMethod::kScalar;
  if (m <= 0 && !(scalar && ws.nmodel != 0 && ws.nfreq > 0)) {
    return Report(ActionResult::Failed(" No TDEM model is loaded"));
  }
  // The adjustment point: the one Label1 shows, pulled back to the slider's position, and never
  // beyond the reference points that exist.
  int k = tie_point < 1 ? 1 : tie_point;
  int bound = trackbar1.position();
  bound = std::min({bound, m, static_cast<int>(ws.refz.size()) - 1, ws.nfreq});
  if (bound < 1 && !scalar) return Report(ActionResult::Failed(" No TDEM model is loaded"));
  const bool pulled_back = bound < k;
  if (pulled_back) k = bound;

  SiteReference reference;
  reference.kind = ReferenceKind::kModel;
  reference.name = "TDEM model: " + std::filesystem::path(model_path_).filename().string();
  reference.model = ws.model;
  reference.nmodel = ws.nmodel;
  SiteOptions options;
  options.method = method;
  options.points = std::max(std::min(m, ws.nfreq), 0);
  options.tie_point = k;
  SiteResult result;
  if (auto error = CorrectSite(SoundingRows(), reference, options, result)) {
    return Report(ActionResult::Failed(" " + SiteErrorText(*error)));
  }
  if (method == CorrectionMethod::kTensorAuto) {
    updown1.SetPosition(result.tie_point);
    tie_point = updown1.position();
  } else if (pulled_back && !scalar) {
    tie_point = k;
    updown1.SetMax(bound);
  }
  CommitCorrection(result, ws);
  using enum SeriesId;
  for (SeriesId id :
       {kAdjRhoXX, kAdjRhoXY, kAdjRhoYX, kAdjRhoYY, kAdjPhsXX, kAdjPhsXY, kAdjPhsYX, kAdjPhsYY}) {
    series[id].Clear();
  }
  if (draw_charts) DrawCorrected(ws, series, scalar ? &known_ : nullptr);
  if (write_output_tab) {
    memo4.SetLines(WriteCorrectedEdi(ws));
  } else {
    memo4.Clear();
  }
  output_label = scalar ? SoundingName() + ", scalar factors against " + reference.name
                        : SoundingName() + ", tied at TDEM point " +
                              std::to_string(result.tie_point) + " of " + std::to_string(m);
  correction_ = std::move(result);
  corrected_sounding_ = sounding_;
  corrected_model_path_ = model_path_;
  return ActionResult::Done();
}

std::vector<TensorRow> FormState::SoundingRows() const {
  std::vector<TensorRow> rows(static_cast<std::size_t>(std::max(ws.nfreq, 0)));
  const bool read = sounding_ && sounding_->rows.size() == rows.size();
  for (int i = 1; i <= ws.nfreq; ++i) {
    TensorRow& row = rows[static_cast<std::size_t>(i - 1)];
    row.freq = ws.freq[i];
    row.z = {ws.zxx[i], ws.zxy[i], ws.zyx[i], ws.zyy[i]};
    row.known = known_[static_cast<std::size_t>(i)];
    row.var = read ? sounding_->rows[static_cast<std::size_t>(i - 1)].var
                   : std::array<double, kComponents>{ws.zxxvar[i], ws.zxyvar[i], ws.zyxvar[i],
                                                     ws.zyyvar[i]};
  }
  return rows;
}

std::string FormState::SoundingName() const {
  const std::string& path = sounding_ ? sounding_->path : std::string();
  return path.empty() ? std::string("the EDI text")
                      : std::filesystem::path(path).filename().string();
}

ActionResult FormState::ComposeCorrectedFile(const std::string& date, CorrectedEdi& out) const {
  if (!correction_ || !corrected_sounding_) {
    return ActionResult::Failed(" No adjustment to save: press \"Adjust !\" first");
  }
  if (auto error =
          BuildCorrectedEdi(*corrected_sounding_, *correction_, corrected_model_path_, date, out)) {
    return ActionResult::Failed(*error);
  }
  return ActionResult::Done();
}

ActionResult FormState::SaveCorrectedEdi(const std::string& path, bool overwrite) {
  status.clear();
  CorrectedEdi file;
  ActionResult composed = ComposeCorrectedFile(CorrectionDate(), file);
  if (!composed.ok) return Report(composed);
  if (auto error = WriteFileSafely(path, file.lines, overwrite,
                                   {corrected_sounding_->path, corrected_model_path_})) {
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
    error = WriteBytesSafely(
        path, bytes, overwrite,
        {memo1_path_, memo3_path_, sounding_ ? sounding_->path : std::string(), model_path_});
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
  const std::string& edi = sounding_ && !sounding_->path.empty() ? sounding_->path : memo1_path_;
  if (edi.empty()) return "plot.png";
  return std::filesystem::path(edi).replace_extension(".png").string();
}

std::string FormState::ProposedCorrectedPath() const {
  return !corrected_sounding_ || corrected_sounding_->path.empty()
             ? std::string("site_ss.edi")
             : CorrectedFileName(corrected_sounding_->path);
}

}  // namespace ss
