// "Adjust !": the static shift correction, its curves and the corrected EDI blocks; and the two
// Save actions of what it made.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/form_state.h"
#include "app/site_view.h"
#include "io/edi/edi_writer.h"
#include "io/safe_write.h"
#include "series/draw.h"

namespace ss {

ActionResult FormState::Adjust() {
  status.clear();
  const int m = ws.nref;
  const bool scalar = method == CorrectionMethod::kScalar;
  const ReferenceKind kind = reference_kind_.value_or(ReferenceKind::kModel);
  const bool tem_data = kind == ReferenceKind::kTemResistivity;
  const bool have_reference = tem_data ? !tem_period_.empty() : ws.nmodel != 0;
  if (!MethodAvailable(method) && ws.nfreq > 0 && have_reference) {
    const SiteFailure why =
        SoundingComplete() ? SiteFailure::kNeedsModelReference : SiteFailure::kNeedsAllComponents;
    return Report(
        ActionResult::Failed(SiteErrorText(SiteError{why}) + "; choose the scalar method"));
  }
  if ((scalar || tem_data) ? !(have_reference && ws.nfreq > 0) : m <= 0) {
    return Report(ActionResult::Failed(std::string(kNoTdemModel)));
  }
  // The adjustment point: the one Label1 shows, pulled back to the slider's position, and never
  // beyond the reference points that exist.
  int k = tie_point < 1 ? 1 : tie_point;
  int bound = trackbar1.position();
  bound = std::min({bound, m, static_cast<int>(ws.refz.size()) - 1, ws.nfreq});
  if (bound < 1 && !scalar) return Report(ActionResult::Failed(std::string(kNoTdemModel)));
  const bool pulled_back = bound < k;
  if (pulled_back) k = bound;

  SiteReference reference;
  reference.kind = kind;
  reference.name = reference_kind_
                       ? reference_name_
                       : "TDEM model: " + std::filesystem::path(model_path_).filename().string();
  if (tem_data) {
    reference.period = tem_period_;
    reference.rho = tem_rho_;
  } else {
    reference.model = ws.model;
    reference.nmodel = ws.nmodel;
    if (kind == ReferenceKind::kTemInversion && inversion_) reference.tem = ModelOf(*inversion_);
  }
  SiteOptions options;
  options.method = method;
  options.points = std::max(std::min(m, ws.nfreq), 0);
  options.tie_point = k;
  SiteResult result;
  if (auto error = CorrectSite(SoundingRows(), reference, options, result)) {
    return Report(ActionResult::Failed(SiteErrorText(*error)));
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
  if (draw_charts) {
    DrawCorrected(ws, series, scalar ? &known_ : nullptr);
    if (scalar && !tem_data) {
      // The reference the factors were estimated against: the model's curve at every period
      // used (from a TEM inversion, only those its data constrain).
      std::vector<double> period, rho;
      for (std::size_t i = 0; i < result.reference.size(); ++i) {
        const bool used = result.constrained.empty() || result.constrained[i];
        period.push_back(static_cast<double>(ws.period[static_cast<int>(i) + 1]));
        rho.push_back(used ? result.reference[i] : std::nan(""));
      }
      DrawReferencePoints(period, rho, series);
    }
  }
  if (write_output_tab) {
    memo4.SetLines(WriteCorrectedEdi(ws));
  } else {
    memo4.Clear();
  }
  output_label = scalar ? SoundingName() + ", scalar factors against " + reference.name
                        : SoundingName() + ", tied at TDEM point " +
                              std::to_string(result.tie_point) + " of " + std::to_string(m);
  output_report = write_output_tab ? ReportOf(result) : TextLines{};
  correction_ = std::move(result);
  corrected_sounding_ = sounding_;
  corrected_model_path_ = model_path_;
  return ActionResult::Done();
}

TextLines FormState::ReportOf(const SiteResult& r) const {
  auto g = [](double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4g", v);
    return std::string(buffer);
  };
  auto complex_text = [&g](const complex& c) {
    const double im = static_cast<double>(c.im);
    return g(static_cast<double>(c.re)) + (im < 0 ? " - " : " + ") + g(std::fabs(im)) + "i";
  };
  constexpr const char* kModes[2] = {"xy", "yx"};
  TextLines lines;
  if (r.method == CorrectionMethod::kScalar) {
    lines.push_back("Scalar factors per mode (measured rho = s x undistorted rho) against " +
                    r.reference_name);
    for (std::size_t mode = 0; mode < 2; ++mode) {
      const ModeFactor& f = r.factors[mode];
      lines.push_back(
          std::string("  s_") + kModes[mode] + " = " +
          (f.estimated
               ? g(f.f.s) + "   (95% interval " + g(f.f.low) + " to " + g(f.f.high) + ", over " +
                     std::to_string(f.f.overlap) + " periods)"
               : std::string("not estimated: no ") + kModes[mode] + " data, left as it is"));
    }
  } else {
    lines.push_back("Tensor tie against " + r.reference_name + ": Z' = Z C");
    lines.push_back(
        "  tie point " + std::to_string(r.tie_point) + " of " + std::to_string(r.points) +
        " (period " + g(r.tie_period) + " s), " +
        (r.method == CorrectionMethod::kTensorAuto
             ? std::string("chosen automatically: the best fit to the reference among the "
                           "well-conditioned points")
             : std::string("chosen on the selector")));
    lines.push_back("  C = [ " + complex_text(r.c[0][0]) + ", " + complex_text(r.c[0][1]) + " ; " +
                    complex_text(r.c[1][0]) + ", " + complex_text(r.c[1][1]) + " ]");
    lines.push_back("  measured / corrected rho at the tie point: xy " + g(r.factors[0].f.s) +
                    ", yx " + g(r.factors[1].f.s));
  }
  lines.push_back("  misfit (rms of log10 rho, xy and yx, over the " + std::to_string(r.overlap) +
                  " periods with a reference): " + g(r.misfit_before) + " before, " +
                  g(r.misfit_after) + " after");
  for (const SiteNote& n : r.notes) lines.push_back("  " + SiteNoteText(n));
  for (const SiteWarning& w : r.warnings) lines.push_back("  warning: " + SiteWarningText(w));
  for (std::string& line : lines) line.insert(0, ">! ");
  lines.push_back(">!");
  return lines;
}

std::vector<TensorRow> FormState::SoundingRows() const {
  std::vector<TensorRow> rows(static_cast<std::size_t>(std::max(ws.nfreq, 0)));
  const bool read = sounding_ && sounding_->rows.size() == rows.size();
  for (int i = 1; i <= ws.nfreq; ++i) {
    TensorRow& row = rows[static_cast<std::size_t>(i - 1)];
    row.freq = ws.freq[i];
    row.z = {ws.zxx[i], ws.zxy[i], ws.zyx[i], ws.zyy[i]};
    row.known = known_[static_cast<std::size_t>(i)];
    row.zrot = read ? sounding_->rows[static_cast<std::size_t>(i - 1)].zrot : ws.zrot[i];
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
    return ActionResult::Failed("No adjustment to save: press \"Adjust !\" first");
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
    return Report(ActionResult::Failed("Not saved: " + *error));
  }
  std::string saved = "Saved " + path;
  if (!file.left_out.empty()) {
    saved += "; left out:";
    for (const auto& b : file.left_out) saved += " " + b;
  }
  return Report(ActionResult::Done(saved));
}

ActionResult FormState::SavePlot(const std::string& path, const PlotRenderer& render,
                                 bool overwrite) {
  status.clear();
  if (!render) return Report(ActionResult::Failed("Not saved: " + std::string(kNoPlotting)));
  const std::optional<PictureFormat> format = PictureFormatOf(path);
  if (!format) {
    return Report(ActionResult::Failed("Not saved: " + path + " is not a picture's name: use " +
                                       kPictureNames));
  }
  std::string bytes;
  std::optional<std::string> error = render(series, *format, bytes);
  if (!error) {
    error = WriteBytesSafely(
        path, bytes, overwrite,
        {memo1_path_, memo3_path_, sounding_ ? sounding_->path : std::string(), model_path_});
  }
  if (error) return Report(ActionResult::Failed("Not saved: " + *error));
  return Report(ActionResult::Done("Saved " + path));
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
