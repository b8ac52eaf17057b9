// "Adjust !": the static shift correction, its curves and the corrected EDI blocks; and the two
// Save actions of what it made.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/form_state.h"
#include "app/site_view.h"
#include "core/number_text.h"
#include "io/safe_write.h"

namespace ss {

// Runs the correction from the current selections and saves what came of it. Inputs gathers the
// sounding, reference, method and clamped points; Adjust checks them, calls CorrectSite, and then
// spreads the result over the workspace, charts, text view and report. It also keeps the result
// together with the inputs that made it, and saving the corrected file works from that pair, not
// from the current selections. Adjust must therefore succeed before a corrected file can be
// composed, whereas a plot needs only something drawn.
std::optional<SiteInputs> FormState::Inputs() const {
  if (!sounding_ || !reference_) return std::nullopt;
  SiteInputs in;
  in.sounding = sounding_;
  in.reference = reference_;
  in.method = method_;
  // The reference points are the slider's, never beyond the reference curve computed, and the
  // tie point the one Label1 shows, pulled back to them.
  const int m = ws.nref;
  // With the slider at 12, a reference curve of 10 points and 40 periods this gives 10; the outer
  // max turns a negative count into 0.
  in.points = std::max(std::min({trackbar1.position(), m, ws.nfreq}), 0);
  in.tie_point = std::max(tie_point, 1);
  // A tie point of 14 with 10 points becomes 10. With no points the limit is skipped, since it
  // would push the tie point down to 0, below the first valid number.
  if (in.points >= 1) in.tie_point = std::min(in.tie_point, in.points);
  return in;
}

ActionResult FormState::Adjust() {
  status.clear();
  const std::optional<SiteInputs> inputs = Inputs();
  const bool scalar = method_ == CorrectionMethod::kScalar;
  if (!inputs) return Report(ActionResult::Failed(std::string(kNoTdemModel)));
  // The refusal is looked up before anything is computed, so a method that cannot work on this
  // sounding or reference leaves the earlier correction in place.
  if (const auto refused = MethodRefused(method_, *inputs->sounding,
                                         inputs->reference->reference.kind, inputs->points)) {
    return Report(ActionResult::Failed(SiteErrorText(*refused) +
                                       "; choose \"Scalar\" in the method selector"));
  }
  // Only the tensor methods tie at a point, so only they need at least one; the scalar method goes
  // on with none.
  if (!scalar && inputs->points <= 0) {
    return Report(ActionResult::Failed(std::string(kNoTdemModel)));
  }
  // The result is built in a local, so a failure in CorrectSite returns before the workspace, the
  // charts or the stored correction are touched.
  SiteResult result;
  if (auto error = CorrectSite(*inputs, result)) {
    return Report(ActionResult::Failed(SiteErrorText(*error)));
  }
  if (method_ == CorrectionMethod::kTensorAuto) {
    updown1.SetPosition(result.tie_point);
    // Read back from the selector instead of copied from the result, so the field and the control
    // agree even if the control limits the position.
    tie_point = updown1.position();
  } else if (!scalar && inputs->tie_point != tie_point) {
    // Label1 beyond the slider's points is pulled back to them.
    tie_point = inputs->tie_point;
    updown1.SetMax(inputs->points);
  }
  CommitCorrection(result, ws);
  series = DrawSite(*inputs, result);
  memo4.SetLines(CorrectedBlocks(*inputs->sounding, result));
  output_label = scalar
                     ? SoundingName() + ", scalar factors against " + result.reference_name
                     : SoundingName() + ", tied at TDEM point " + std::to_string(result.tie_point) +
                           " of " + std::to_string(inputs->points);
  output_report = ReportOf(result);
  // The result is moved only after its last use; from here on its values must be read through
  // correction_.
  correction_ = std::move(result);
  // Stored with the correction so that a later save describes the sounding and reference that were
  // really corrected, even if the selections have changed since.
  corrected_inputs_ = inputs;
  // What the reference is stays said: a TEM inversion's fit and reach.
  std::string message;
  if (const TemInversionResult* inv = inversion()) {
    message = "against the TEM inversion: chi^2/N " + GeneralText(inv->chi2, 3) +
              ", depth of investigation " + GeneralText(inv->doi, 3) + " m";
  }
  if (method_ == CorrectionMethod::kTensorAuto) {
    message += (message.empty() ? "" : "; ") + std::string("TDEM point ") +
               std::to_string(correction_->tie_point) + " of " + std::to_string(inputs->points) +
               " fits the reference best";
  }
  return Report(ActionResult::Done(message));
}

// Builds the record of a correction as text: factors with their intervals for the scalar method,
// the tie point and matrix C for the tensor methods, then misfit, notes and warnings for both.
TextLines FormState::ReportOf(const SiteResult& r) const {
  auto g = [](double v) { return GeneralText(v, 4); };
  auto complex_text = [&g](const complex& c) {
    const double im = static_cast<double>(c.im);
    // The sign is written apart from the magnitude, so 1 with an imaginary part of -0.25 reads "1
    // - 0.25i" and not "1 + -0.25i".
    return g(static_cast<double>(c.re)) + (im < 0 ? " - " : " + ") + g(std::fabs(im)) + "i";
  };
  constexpr const char* kModes[2] = {"xy", "yx"};
  TextLines lines;
  if (r.method == CorrectionMethod::kScalar) {
    // By this definition a factor of 2 means that the measured curve lies at twice the undistorted
    // resistivity.
    lines.push_back("Scalar factors per mode (measured rho = s x undistorted rho) against " +
                    r.reference_name);
    for (std::size_t mode = 0; mode < 2; ++mode) {
      // Each mode is reported on its own, so one without data gets a "not estimated" line while
      // the other still shows its factor.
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
    // The factor slots are shared by both branches: here they hold the ratio at the tie point, so
    // no interval is printed with them.
    lines.push_back("  measured / corrected rho at the tie point: xy " + g(r.factors[0].f.s) +
                    ", yx " + g(r.factors[1].f.s));
  }
  lines.push_back("  misfit (rms of log10 rho, xy and yx, over the " + std::to_string(r.overlap) +
                  " periods with a reference): " + g(r.misfit_before) + " before, " +
                  g(r.misfit_after) + " after");
  for (const SiteNote& n : r.notes) lines.push_back("  " + SiteNoteText(n));
  for (const SiteWarning& w : r.warnings) lines.push_back("  warning: " + SiteWarningText(w));
  for (std::string& line : lines) line.insert(0, ">! ");
  // Added after the loop that sets the prefixes, otherwise the closing line would get a second
  // one.
  lines.push_back(">!");
  return lines;
}

std::string FormState::SoundingName() const {
  // The conditional yields a temporary string, and binding it to a const reference keeps it alive
  // until the function returns.
  const std::string& path = sounding_ ? sounding_->path : std::string();
  return path.empty() ? std::string("the EDI text")
                      : std::filesystem::path(path).filename().string();
}

// Fails unless both the correction and its inputs are stored; a caller may use corrected_inputs_
// without a check of its own once this has succeeded.
ActionResult FormState::ComposeCorrectedFile(const std::string& date, CorrectedEdi& out) const {
  if (!correction_ || !corrected_inputs_) {
    return ActionResult::Failed("No adjustment to save: press \"Adjust !\" first");
  }
  if (auto error = BuildCorrectedEdi(*corrected_inputs_->sounding, *correction_,
                                     corrected_inputs_->reference->path, date, out)) {
    return ActionResult::Failed(*error);
  }
  return ActionResult::Done();
}

ActionResult FormState::SaveCorrectedEdi(const std::string& path, bool overwrite) {
  status.clear();
  CorrectedEdi file;
  ActionResult composed = ComposeCorrectedFile(CorrectionDate(), file);
  if (!composed.ok) return Report(composed);
  // Reached only after composing has succeeded, which guarantees that corrected_inputs_ is set for
  // the paths passed here.
  if (auto error = WriteFileSafely(
          path, file.lines, overwrite,
          {corrected_inputs_->sounding->path, corrected_inputs_->reference->path, memo3_path_})) {
    return Report(ActionResult::Failed("Not saved: " + *error));
  }
  std::string saved = "Saved " + path;
  // Blocks missing from the written file are named in the status, as in "Saved a.edi; left out: X
  // Y", so the user learns of them although the save succeeded.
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
  // The picture is rendered into memory first, so a renderer that fails leaves the target file
  // untouched.
  std::optional<std::string> error = render(series, *format, bytes);
  if (!error) {
    error = WriteBytesSafely(path, bytes, overwrite,
                             {memo1_path_, memo3_path_, sounding_ ? sounding_->path : std::string(),
                              reference_ ? reference_->path : std::string()});
  }
  if (error) return Report(ActionResult::Failed("Not saved: " + *error));
  return Report(ActionResult::Done("Saved " + path));
}

// One point is enough, whether it belongs to a curve or to a mark series.
bool FormState::CanSavePlot() const {
  for (int i = 0; i < kSeriesCount; ++i) {
    if (series.at(i).size() > 0) return true;
  }
  for (int i = 0; i < kMarkSeriesCount; ++i) {
    if (series.mark(i).size() > 0) return true;
  }
  return false;
}

std::string FormState::ProposedPlotPath() const {
  // Before the EDI text has been read as a sounding, the path of the file in the view is used
  // instead; "a/site.edi" proposes "a/site.png".
  const std::string& edi = sounding_ && !sounding_->path.empty() ? sounding_->path : memo1_path_;
  if (edi.empty()) return "plot.png";
  return std::filesystem::path(edi).replace_extension(".png").string();
}

// The name follows the sounding that was corrected; without a correction, or for text that has no
// path, a fixed name is proposed.
std::string FormState::ProposedCorrectedPath() const {
  return !corrected_inputs_ || corrected_inputs_->sounding->path.empty()
             ? std::string("site_ss.edi")
             : CorrectedFileName(corrected_inputs_->sounding->path);
}

}  // namespace ss
