// The main window without its widgets: the workspace, the nineteen chart series, the status
// message and every control an action reads or writes, with one method per action. The Qt
// window forwards each event to the method that does its work and then shows this state. A
// correction is made from the window's SiteInputs by the rules and the routines the command line
// uses (app/site_inputs.h), so the two agree by construction.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/controls.h"
#include "app/corrected_file.h"
#include "app/site_inputs.h"
#include "app/site_reference.h"
#include "app/sounding.h"
#include "app/tem_fit.h"
#include "core/series.h"
#include "core/workspace.h"
#include "correction/reference.h"
#include "correction/site_correction.h"
#include "inversion/tem_inversion.h"
#include "io/fixed_texts.h"
#include "series/extents.h"
#include "series/picture_format.h"

namespace ss {

// The contact text of the first status panel: three blanks and a 28-character address.
extern const char* const kStatusContact;

// What "Get MT  tensor" adds to a refusal of its reader when "Tidy EDI" takes the text.
inline constexpr const char* kTidyHint =
    "; press \"Tidy EDI\" on the Input tab: it rewrites the file in the layout this reader takes";

// What an action did. ok tells whether it did its work; message is the text it reports (the
// status message for the actions that report in the status bar, the error box's text for a
// file that cannot be loaded): empty, a report such as "Tidied: 3 frequencies", or the message
// that stopped it. The status bar shows it through StatusText: a fixed text as it is, any other
// message after a blank.
struct ActionResult {
  bool ok = true;
  std::string message;

  static ActionResult Done(std::string message = {}) { return {true, std::move(message)}; }
  static ActionResult Failed(std::string message) { return {false, std::move(message)}; }
};

class FormState {
 public:
  // What window creation does to the workspace (matrices sized, counters and rows zeroed).
  FormState();

  // A file accepted in a chooser: its view is filled with the file's lines and the status
  // message of the previous file is cleared. A file that cannot be read (missing, a folder, empty,
  // too large, not text) changes nothing and fails with the error box's text: the view, the
  // field, the curves and the buttons all keep the previous file. Opening an EDI file clears the
  // sounding's series, the reference drawn and everything corrected; "Adjust !" then waits for
  // "Get MT  tensor". Opening a model file sets the reference selector to what the file holds
  // (and lists the stations of a file of several, the one that matches the sounding's file
  // chosen) and clears the reference in use, its curve and everything corrected: "Adjust !" then
  // waits for "Get TDEM model".
  ActionResult OpenEdiFile(const std::string& path);
  ActionResult OpenTemixFile(const std::string& path);
  ActionResult OpenModelFile(const std::string& path);

  using Placeholders = ss::Placeholders;
  // "Get MT  tensor": reads the EDI view into the sounding and draws its measured curves. A
  // sounding that lacks a whole component (resistivity and phase of xy and yx only, a CSAMT file
  // with Zxy only) is read with it marked unknown, and only the scalar method is offered for it.
  // A refusal that "Tidy EDI" would cure says so.
  ActionResult GetMtTensor(Placeholders placeholders = Placeholders::kAbsentComponents);
  // Whether component c (0..3: xx, xy, yx, yy) of row i (1..nfreq) of the sounding read holds
  // data rather than a placeholder.
  bool ComponentKnown(int i, int c) const {
    return known_[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
  }
  // "Get TDEM model": reads the model view as reference_source says (LoadSiteReference). A layered
  // model, or TEM transients inverted into one (the status gives chi^2/N and the depth of
  // investigation), sets the slider up and computes its reference curve once a sounding is read;
  // TEM apparent resistivity is drawn as the reference as it is, and offers only the scalar method.
  ActionResult LoadModel();
  // The reference selector and the station selector of a TEM file of several stations. A change
  // clears the reference in use, its curve and everything corrected.
  void SelectReferenceSource(ReferenceSource source);
  void SelectTemStation(const std::string& station);
  // The method selector. A method that cannot correct what was read is offered disabled, and
  // "Adjust !" refuses it, saying why; until the user chooses one, the selector shows the default
  // for what was read (DefaultMethod).
  void SelectMethod(CorrectionMethod m);
  // The correction method "Adjust !" uses, as the selector shows it.
  CorrectionMethod method() const { return method_; }
  // Whether method m can correct the sounding read against the reference read (MethodRefused at
  // the slider's points).
  bool MethodAvailable(CorrectionMethod m) const;
  // Whether the tie-point controls (the slider and the selector) take part in the method chosen:
  // the scalar method uses every period with a reference and ties at none.
  bool TiePointControlsUsed() const { return method_ != CorrectionMethod::kScalar; }
  // The reference the last "Get TDEM model" read from the fields as they are now; nullptr when
  // none was read or a field changed since.
  const LoadedReference* reference() const { return reference_.get(); }
  // Its kind, when there is one.
  std::optional<ReferenceKind> reference_kind() const {
    return reference_ ? std::optional(reference_->reference.kind) : std::nullopt;
  }
  // The inversion of the TEM transients the reference was made of, or nullptr.
  const TemInversionResult* inversion() const {
    return reference_ && reference_->inversion ? &*reference_->inversion : nullptr;
  }
  // The slider moved to points (clamped to its range): the reference curve at that many points.
  ActionResult SetReferencePoints(int points);
  // The slider's action at its current position.
  ActionResult ComputeReferenceCurve();
  // An arrow of the adjustment-point selector: +1 the next point, -1 the previous one.
  void StepTiePoint(int direction);
  // The selector set to point k (clamped to its range), as if its arrows had been clicked there.
  void SelectTiePoint(int k);
  // What "Adjust !" corrects: the sounding and the reference read from the fields as they are
  // now, the method chosen, the slider's points and the tie point Label1 shows (pulled back to
  // the slider). Nothing when no sounding or no reference is read.
  std::optional<SiteInputs> Inputs() const;
  // "Adjust !": corrects Inputs() (CorrectSite): the tensor tie at the tie point, the tensor tie
  // at the point that fits best (Label1 then shows it), or scalar factors over the whole
  // sounding; draws the site as every picture of it is drawn (DrawSite). The Output tab gets the
  // corrected blocks as the saved file holds them and the report of the correction.
  ActionResult Adjust();
  // The last correction "Adjust !" made, or nullptr.
  const SiteResult* correction() const { return correction_ ? &*correction_ : nullptr; }
  // "Get Temix data" and "MTforward".
  ActionResult GetTemixData();
  void RunForwardCheck();
  // "Tidy EDI": the EDI view rewritten in the layout "Get MT  tensor" reads; the report is the
  // message. What it changed is recorded with the sounding read from the text, for the corrected
  // file. Everything corrected is cleared; "Adjust !" waits for "Get MT  tensor".
  ActionResult Tidy();
  // Clears what the last correction made: the eight corrected series, the Output tab's blocks,
  // label and report, and the correction the Save button writes.
  void ClearCorrection();

  // The complete corrected file of the last "Adjust !", dated date; fails with the message that
  // stops it (the file's blocks do not hold the rows that were read, or nothing was adjusted).
  ActionResult ComposeCorrectedFile(const std::string& date, CorrectedEdi& out) const;
  // "Save corrected EDI...": writes that file to path through a temporary file. An existing
  // file is replaced only with overwrite; the input files never.
  ActionResult SaveCorrectedEdi(const std::string& path, bool overwrite);
  // Whether "Adjust !" has made something the Save button can write.
  bool CanSaveCorrected() const { return correction_.has_value(); }
  // The file the Save dialog proposes: "<stem>_ss.edi" beside the corrected sounding's file.
  std::string ProposedCorrectedPath() const;
  // "Save plot...": draws the charts with render (at Extents(), as they are shown) in the format
  // path's extension names (.png, .svg, .jpg) and writes the picture to path (replacing an
  // existing file only with overwrite, the input files never). Any other name is refused.
  ActionResult SavePlot(const std::string& path, const PlotRenderer& render, bool overwrite);
  // Whether the charts show anything to save.
  bool CanSavePlot() const;
  // The file the plot's Save dialog proposes: "<stem>.png" beside the sounding's file.
  std::string ProposedPlotPath() const;

  // "fit the data": the charts widened to the whole decades that hold every point, as the
  // command line's pictures are; off, the window's fixed extents.
  void SetFitData(bool on) { fit_data_ = on; }
  bool fit_data() const { return fit_data_; }
  // The extents the charts are drawn at.
  ChartExtents Extents() const;

  // The tie point as Label1 shows it.
  std::string TiePointText() const { return std::to_string(tie_point); }
  // What the status panel shows: the action's message, and how many points of the charts lie
  // beyond the extents they are drawn at, which the charts do not show.
  std::string StatusLine() const;
  // "12 points lie outside the charts (log T -4 to 4, log rho -3 to 3) and are not drawn", or "".
  std::string OutsideExtentsNote() const;

  // The TEM tab: the picture of the inversion the reference was made of (the transients with
  // their fit, the gates left out, the model against depth), and what it found, line by line;
  // nothing without a reference from TEM transients.
  const std::optional<TemFitPicture>& tem_picture() const { return tem_picture_; }
  const TextLines& tem_report() const { return tem_report_; }
  // Its gist, a few short lines: the file and station, the loop, the fit, the gates used, the
  // depth of investigation and how many of the sounding's periods the TEM data constrain.
  const TextLines& tem_summary() const { return tem_summary_; }
  // Increases whenever the TEM tab's picture or report change.
  std::uint64_t tem_revision() const { return tem_revision_; }

  // The largest file a chooser loads into a view.
  std::uintmax_t max_view_bytes = kMaxViewBytes;

  Workspace ws;
  PlotSeries series;
  std::string status;  // third status panel
  // How "Get TDEM model" reads the model view, and the station of a TEM file of several there
  // ("" for its only one); the stations the file holds, for the selector.
  ReferenceSource reference_source = ReferenceSource::kLayeredModel;
  std::string tem_station;
  std::vector<std::string> tem_stations;
  TrackBarModel trackbar1;
  UpDownModel updown1;
  int tie_point = 1;  // the adjustment point Label1 shows, which "Adjust !" uses
  bool button2_enabled = false;
  TextView memo1;  // EDI text
  TextView memo2;  // TEMIX text, and the output of "MTforward"
  TextView memo3;  // layered model text
  TextView memo4;  // corrected EDI blocks
  // What the Output tab's blocks belong to, shown above them: "site.edi, tied at TDEM point 4
  // of 13". Empty before the first adjustment.
  std::string output_label;
  // The report of the correction, shown above the blocks as EDI comment lines: the factors with
  // their intervals (or C), the tie point and why, the misfits, the notes and the warnings.
  TextLines output_report;

 private:
  // Sets status to the result's message and returns the result.
  ActionResult Report(ActionResult result);
  // The slider set up for the sounding read (its range, and position when given; else it keeps
  // its own within the range) and the reference curve computed and drawn.
  ActionResult ReferenceSetUp(std::optional<int> position = std::nullopt);
  // The model's response at every row of the sounding, computed when the model or the
  // sounding's periods changed since it was last asked for: every reference curve and every
  // comparison with the model is taken from it.
  const ModelResponse& Response() const;
  // The reference read evaluated at the sounding's rows (which rows TEM data constrain, the
  // reference's uncertainty), computed once for the pair.
  const ReferenceAtRows* ReferenceAt() const;
  // The file name of the sounding read, for messages and labels.
  std::string SoundingName() const;
  // The reference in use (its curve, the TEM tab) dropped, with everything corrected: a field
  // that says what to read changed.
  void ClearReference();
  // "Adjust !" enabled as the sounding and the reference read now allow.
  void UpdateAdjustEnabled();
  // The reference points the methods are judged at: the slider's, or before a reference with
  // points the ones it will start at.
  int MethodPoints() const;
  // What was read changed: the method the selector shows stays the user's choice, or becomes the
  // default for what was read; returns the words that say why the default left the tensor tie
  // (or "").
  std::string FollowInputs();
  // The reference curve drawn for the slider's points: a layered model's at them, a TEM model's
  // where its data constrain it (the rest apart, with its uncertainty and the depth of
  // investigation); TEM apparent resistivity as it is.
  void DrawReferenceCurve();
  // The TEM tab's picture and report for the reference read.
  void DescribeTemReference();
  // The Output tab's report of a correction.
  TextLines ReportOf(const SiteResult& r) const;

  std::string memo1_path_;  // the file loaded into each view
  std::string memo3_path_;
  TextLines memo3_mde_;  // the .mde file beside a Zonge AVG file in the model view
  // What the last "Tidy EDI" changed, while the EDI view holds its text.
  std::optional<TidyRecord> tidy_record_;
  std::uint64_t tidied_revision_ = 0;
  // What the last "Get MT  tensor" read, while the EDI view holds the text it read.
  std::shared_ptr<const Sounding> sounding_;
  RowArray<std::array<bool, 4>> known_{};  // ComponentKnown, rows 1..nfreq
  // What the last "Get TDEM model" read, while the model view, the reference selector and the
  // station hold what it read.
  std::shared_ptr<const LoadedReference> reference_;
  bool reference_curve_ok_ = false;  // its curve could be computed at the sounding's periods
  CorrectionMethod method_ = CorrectionMethod::kTensor;
  bool method_chosen_ = false;  // the user chose the method
  bool fit_data_ = false;
  // The last correction, with the inputs it was made from.
  std::optional<SiteResult> correction_;
  std::optional<SiteInputs> corrected_inputs_;
  std::optional<TemFitPicture> tem_picture_;
  TextLines tem_report_;
  TextLines tem_summary_;
  std::uint64_t tem_revision_ = 0;
  mutable ModelResponse response_;
  mutable std::optional<ReferenceAtRows> reference_at_;
};

}  // namespace ss
