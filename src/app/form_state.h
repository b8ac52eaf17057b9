// The main window without its widgets: the workspace, the nineteen chart series, the status
// message and every control an action reads or writes, with one method per action. The Qt
// window forwards each event to the method that does its work and then shows this state; the CLI
// drives the same methods, so the two always agree.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/controls.h"
#include "app/corrected_file.h"
#include "app/sounding.h"
#include "core/series.h"
#include "core/workspace.h"
#include "correction/reference.h"
#include "correction/site_correction.h"
#include "inversion/tem_inversion.h"
#include "io/fixed_texts.h"
#include "series/picture_format.h"

namespace ss {

// The contact text of the first status panel: three blanks and a 28-character address.
extern const char* const kStatusContact;

// The slider after "Get TDEM model": from 1 to a third of the frequency count, at 4 points.
inline constexpr int kReferenceRangeDivisor = 3;
inline constexpr int kReferenceStartPoints = 4;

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

// How "Get TDEM model" reads the model view: as a layered model, as TEM apparent resistivity
// against time, or as TEM transients inverted into a smooth model or into a few layers.
enum class ReferenceSource { kLayeredModel, kTemResistivity, kTemSmooth, kTemFewLayers };

class FormState {
 public:
  // What window creation does to the workspace (matrices sized, counters and rows zeroed).
  FormState();

  // A file accepted in a chooser: its view is filled with the file's lines and the status
  // message of the previous file is cleared. A file that cannot be read (missing, a folder, empty,
  // too large, not text) changes nothing and fails with the error box's text: the view, the
  // field, the curves and the buttons all keep the previous file. Opening an EDI file also clears
  // the sounding's series and everything corrected (see ClearCorrection); opening a model file
  // sets the reference selector to what the file holds (and lists the stations of a Zonge AVG
  // file) but changes neither the reference in use nor any curve until "Get TDEM model".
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
  // "Get TDEM model": reads the model view as reference_source says. A layered model, or TEM
  // transients inverted into one (the status gives chi^2/N), sets the slider up and computes its
  // reference curve; TEM apparent resistivity is drawn as the reference as it is, and offers only
  // the scalar method.
  ActionResult LoadModel();
  // The reference selector and the station selector of a Zonge AVG file.
  void SelectReferenceSource(ReferenceSource source) { reference_source = source; }
  void SelectTemStation(const std::string& station) { tem_station = station; }
  // The method selector. A method that cannot correct what was read is refused by "Adjust !",
  // and the selector offers it disabled.
  void SelectMethod(CorrectionMethod m) { method = m; }
  // Whether method m can correct the sounding read against the reference read: the tensor methods
  // need all four components and a reference that has impedances (a model).
  bool MethodAvailable(CorrectionMethod m) const;
  // The reference "Adjust !" ties to, as the last "Get TDEM model" read it; nothing before.
  std::optional<ReferenceKind> reference_kind() const { return reference_kind_; }
  // The inversion of the last "Get TDEM model" of TEM transients.
  const TemInversionResult* inversion() const { return inversion_ ? &*inversion_ : nullptr; }
  // The slider moved to points (clamped to its range): the reference curve at that many points.
  ActionResult SetReferencePoints(int points);
  // The slider's action at its current position.
  ActionResult ComputeReferenceCurve();
  // An arrow of the adjustment-point selector: +1 the next point, -1 the previous one.
  void StepTiePoint(int direction);
  // The selector set to point k (clamped to its range), as if its arrows had been clicked there.
  void SelectTiePoint(int k);
  // "Adjust !": corrects the sounding by the chosen method against the reference read: the tensor
  // tie at the tie point Label1 shows (pulled back to the slider), the tensor tie at the point
  // that fits best (Label1 then shows it), or scalar factors over the whole sounding. The Output
  // tab gets the corrected blocks and the report of the correction (output_report); a scalar
  // correction draws the reference it used at every period it used.
  ActionResult Adjust();
  // The last correction "Adjust !" made, or nullptr.
  const SiteResult* correction() const { return correction_ ? &*correction_ : nullptr; }
  // "Get Temix data" and "MTforward".
  ActionResult GetTemixData();
  void RunForwardCheck();
  // "Tidy EDI": the EDI view rewritten in the layout "Get MT  tensor" reads; the report is the
  // message. What it changed is recorded with the sounding read from the text, for the corrected
  // file. Everything corrected is cleared.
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
  // "Save plot...": draws the charts with render in the format path's extension names (.png,
  // .svg, .jpg) and writes the picture to path (replacing an existing file only with overwrite,
  // the input files never). Any other name is refused.
  ActionResult SavePlot(const std::string& path, const PlotRenderer& render, bool overwrite);
  // Whether the charts show anything to save.
  bool CanSavePlot() const;
  // The file the plot's Save dialog proposes: "<stem>.png" beside the sounding's file.
  std::string ProposedPlotPath() const;

  // The tie point as Label1 shows it.
  std::string TiePointText() const { return std::to_string(tie_point); }
  // What the status panel shows: the action's message, and how many points of the charts lie
  // beyond their fixed extents, which the charts do not show.
  std::string StatusLine() const;
  // "12 points lie outside the charts (log T -4 to 4, log rho -3 to 3) and are not drawn", or "".
  std::string OutsideExtentsNote() const;

  // The largest file a chooser loads into a view (the command line, which shows no view, takes
  // files up to kMaxInputBytes).
  std::uintmax_t max_view_bytes = kMaxViewBytes;
  // Whether an empty file is refused like one that cannot be read (a view has nothing to show of
  // it); the command line, which shows no view, leaves it to the reader.
  bool refuse_empty_files = true;
  // Whether the adjustments write the Output tab's blocks (Memo4). A command-line run that
  // writes only files has no use for them and leaves Memo4 empty.
  bool write_output_tab = true;
  // Whether the actions draw their curves into the series. A command-line run that draws no
  // picture leaves the series empty.
  bool draw_charts = true;

  Workspace ws;
  PlotSeries series;
  std::string status;  // third status panel
  // The correction method "Adjust !" uses (the tensor tie of the window by default).
  CorrectionMethod method = CorrectionMethod::kTensor;
  // How "Get TDEM model" reads the model view, and the station of a Zonge AVG file there (""
  // for its only one); the stations the file holds, for the selector.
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
  void ReferenceSetUp();
  // The model's response at every row of the sounding, computed when the model or the
  // sounding's periods changed since it was last asked for: every reference curve and every
  // comparison with the model is taken from it.
  const ModelResponse& Response() const;
  // The file name of the sounding read, for messages and labels.
  std::string SoundingName() const;
  // The rows of the workspace's sounding as the correction takes them.
  std::vector<TensorRow> SoundingRows() const;
  // Whether the sounding read holds all four components in every row.
  bool SoundingComplete() const;
  // "Get TDEM model" of TEM data: apparent resistivity, or transients to invert.
  ActionResult LoadTemResistivity();
  ActionResult LoadTemTransients();
  // A new layered model (read or inverted) in use: the corrected curves cleared, the reference
  // curve computed when a sounding was read. Fails, changing nothing, when the model gives no
  // curve at the sounding's periods.
  ActionResult UseModel(LayeredModel model, ReferenceKind kind, std::string name);
  // The TEM apparent resistivity drawn as the reference series.
  void DrawTemData();
  // When the method chosen cannot correct what was read: the scalar method, and the words that
  // say so (or "").
  std::string FallBackToScalar();
  // The Output tab's report of a correction.
  TextLines ReportOf(const SiteResult& r) const;

  std::string memo1_path_;  // the file loaded into each view
  std::string memo3_path_;
  TextLines memo3_mde_;  // the .mde file beside a Zonge AVG file in the model view
  // What the last "Tidy EDI" changed, while the EDI view holds its text.
  std::optional<TidyRecord> tidy_record_;
  std::uint64_t tidied_revision_ = 0;
  std::shared_ptr<const Sounding> sounding_;  // what the last "Get MT  tensor" read
  RowArray<std::array<bool, 4>> known_{};     // ComponentKnown, rows 1..nfreq
  std::string model_path_;                    // the model of the last "Get TDEM model"
  // What the last "Get TDEM model" read: the kind and name of the reference, TEM apparent
  // resistivity (s, ohm.m) or the inversion of TEM transients.
  std::optional<ReferenceKind> reference_kind_;
  std::string reference_name_;
  std::vector<double> tem_period_, tem_rho_;
  std::optional<TemInversionResult> inversion_;
  // The last correction, with the sounding and model it was made from.
  std::optional<SiteResult> correction_;
  std::shared_ptr<const Sounding> corrected_sounding_;
  std::string corrected_model_path_;
  mutable ModelResponse response_;
};

}  // namespace ss
