// "Adjust !": the static shift correction, its curves and the corrected EDI blocks.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/form_state.h"
#include "core/numconv.h"
#include "io/edi_writer.h"
#include "io/safe_write.h"
#include "model/adjust.h"
#include "model/correction.h"

namespace ss {

void FormState::Button2Click() {
  status.clear();
  const int m = ws.nref;
  if (m <= 0) {
    status = " No TDEM model is loaded";
    return;
  }
  // The adjustment point: the label's value, pulled back to the slider's position, and never
  // beyond the reference points that exist.
  std::int32_t k = 1;
  if (!StrToInt32(label1, k) || k < 1) k = 1;
  int bound = trackbar1.position();
  bound = std::min({bound, m, static_cast<int>(ws.refz.size()) - 1, ws.nfreq});
  if (bound < 1) {
    status = " No TDEM model is loaded";
    return;
  }
  const bool pulled_back = bound < k;
  if (pulled_back) k = bound;
  if (!TensorInvertibleAt(ws, k)) {
    status =
        " Unable to adjust: the MT tensor at TDEM point " + std::to_string(k) + " has no inverse";
    return;
  }

  using enum SeriesId;
  for (SeriesId id :
       {kAdjRhoXX, kAdjRhoXY, kAdjRhoYX, kAdjRhoYY, kAdjPhsXX, kAdjPhsXY, kAdjPhsYX, kAdjPhsYY}) {
    series[id].Clear();
  }
  if (pulled_back) {
    label1 = std::to_string(k);
    updown1.SetMax(bound);
  }
  ws.adjpoint = k;
  AdjustSounding(ws, k, series);
  memo4.SetLines(WriteCorrectedEdi(ws));

  correction_.edi_text = sounding_text_;
  correction_.edi_path = sounding_path_;
  correction_.model_path = model_path_;
  correction_.point = k;
  correction_.points = m;
  correction_.period = ws.refperiod[k];
  correction_.c = CorrectionMatrix(ws);
  correction_.read.resize(static_cast<std::size_t>(ws.nfreq));
  for (int i = 1; i <= ws.nfreq; ++i) {
    TensorRow& row = correction_.read[static_cast<std::size_t>(i - 1)];
    row.freq = ws.freq[i];
    row.z = {ws.zxx[i], ws.zxy[i], ws.zyx[i], ws.zyy[i]};
  }
}

std::optional<std::string> FormState::ComposeCorrectedFile(const std::string& date,
                                                           CorrectedEdi& out) const {
  return BuildCorrectedEdi(correction_, date, out);
}

std::optional<std::string> FormState::SaveCorrectedEdi(const std::string& path, bool overwrite) {
  status.clear();
  CorrectedEdi file;
  std::optional<std::string> error = ComposeCorrectedFile(CorrectionDate(), file);
  if (!error) {
    error = WriteFileSafely(path, file.lines, overwrite,
                            {correction_.edi_path, correction_.model_path});
    if (error) error = " Not saved: " + *error;
  }
  if (error) {
    status = *error;
    return error;
  }
  status = " Saved " + path;
  if (!file.left_out.empty()) {
    status += "; left out:";
    for (const auto& b : file.left_out) status += " " + b;
  }
  return std::nullopt;
}

std::optional<std::string> FormState::SavePlot(const std::string& path, const PlotWriter& writer,
                                               bool overwrite) {
  status.clear();
  std::string error;
  const std::string temp = TempFileBeside(path, error);
  if (!temp.empty()) {
    error = writer ? writer(*this, temp) : std::string("plotting is not available in this build");
    if (!error.empty()) {
      std::remove(temp.c_str());
    } else if (auto moved = MoveIntoPlace(temp, path, overwrite,
                                          {memo1_path_, memo3_path_, sounding_path_,
                                           model_path_})) {
      error = *moved;
    }
  }
  if (!error.empty()) {
    status = " Not saved: " + error;
    return status;
  }
  status = " Saved " + path;
  return std::nullopt;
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
