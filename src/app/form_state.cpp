// The window's state: loading files into the views, "Get MT  tensor", the selectors and what
// keeps "Adjust !" to what the fields show.
#include "app/form_state.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/site_view.h"
#include "app/survey.h"
#include "io/tem/tem_file_kind.h"
#include "series/draw.h"
#include "series/extents.h"

namespace ss {

const char* const kStatusContact = "   staticshift@mt-group.example";

namespace {

// Reads a file for a view. A file that cannot be read, or holds nothing to show, fails with the
// error box's text and changes nothing: the view keeps the previous file.
std::optional<std::string> LoadViewLines(const std::string& path, std::uintmax_t max_bytes,
                                         TextLines& lines) {
  if (auto error = LoadTextFile(path, lines, max_bytes, true)) return error;
  if (lines.empty()) return "Unable to read file \"" + path + "\": it is empty";
  return std::nullopt;
}

void ClearSeries(PlotSeries& series, std::initializer_list<SeriesId> ids) {
  for (SeriesId id : ids) series[id].Clear();
}

// The measured series of "Get MT  tensor".
void ClearMeasured(PlotSeries& series) {
  using enum SeriesId;
  ClearSeries(series, {kRhoXX, kRhoXY, kRhoYX, kRhoYY, kPhsXX, kPhsXY, kPhsYX, kPhsYY, kRotation});
}

// The station of stations that the EDI file at edi_path belongs to, by its DATAID, its name or
// its coordinates, as the command line matches them; the first station when none matches.
std::string StationFor(const std::vector<StationKeys>& stations, const std::string& edi_path) {
  if (stations.empty()) return {};
  if (!edi_path.empty()) {
    TextLines lines;
    SiteKeys keys;
    keys.stem = std::filesystem::path(edi_path).stem().string();
    if (!LoadTextFile(edi_path, lines, kMaxInputBytes, true)) {
      keys.dataid = EdiHeadText(lines, "DATAID").value_or("");
      keys.lat = EdiCoordinate(lines, "LAT");
      keys.lon = EdiCoordinate(lines, "LONG");
    }
    std::string how;
    if (const auto found = MatchStation(keys, stations, 0, how)) return stations[*found].name;
  }
  return stations.front().name;
}

}  // namespace

FormState::FormState() {
  InitWorkspace(ws);
}

ActionResult FormState::Report(ActionResult result) {
  status = StatusText(result.message);
  return result;
}

void FormState::ClearCorrection() {
  using enum SeriesId;
  for (SeriesId id :
       {kAdjRhoXX, kAdjRhoXY, kAdjRhoYX, kAdjRhoYY, kAdjPhsXX, kAdjPhsXY, kAdjPhsYX, kAdjPhsYY}) {
    if (series[id].size() > 0) series[id].Clear();
  }
  if (!memo4.lines().empty()) memo4.Clear();
  output_label.clear();
  output_report.clear();
  correction_.reset();
  corrected_inputs_.reset();
}

void FormState::ClearReference() {
  reference_.reset();
  reference_at_.reset();
  reference_curve_ok_ = false;
  series[SeriesId::kReference].Clear();
  ClearReferenceMarks(series);
  if (tem_picture_ || !tem_report_.empty()) ++tem_revision_;
  tem_picture_.reset();
  tem_report_.clear();
  tem_summary_.clear();
  ClearCorrection();
  UpdateAdjustEnabled();
}

void FormState::UpdateAdjustEnabled() {
  // Only a sounding and a reference read from what the fields show now can be corrected.
  button2_enabled = sounding_ && reference_ && ws.nfreq > 0 &&
                    (reference_curve_ok_ || method_ == CorrectionMethod::kScalar);
}

ActionResult FormState::OpenEdiFile(const std::string& path) {
  TextLines lines;
  if (auto error = LoadViewLines(path, max_view_bytes, lines)) {
    return ActionResult::Failed(*error);
  }
  memo1.SetLines(std::move(lines));
  memo1_path_ = path;
  tidy_record_.reset();
  status.clear();
  // A new text: "Adjust !" waits until "Get MT  tensor" has read it, so that it never corrects
  // the previous sounding while this one is on screen.
  sounding_.reset();
  reference_at_.reset();
  ClearMeasured(series);
  series[SeriesId::kReference].Clear();
  ClearReferenceMarks(series);
  ClearCorrection();
  UpdateAdjustEnabled();
  return ActionResult::Done();
}

ActionResult FormState::OpenTemixFile(const std::string& path) {
  TextLines lines;
  if (auto error = LoadTextFile(path, lines, max_view_bytes, true)) {
    return ActionResult::Failed(*error);
  }
  memo2.SetLines(std::move(lines));
  return ActionResult::Done();
}

ActionResult FormState::OpenModelFile(const std::string& path) {
  TextLines lines, mde;
  if (auto error = LoadViewLines(path, max_view_bytes, lines)) {
    return ActionResult::Failed(*error);
  }
  const TemFileKind kind = RecognizeTemFile(lines);
  std::vector<StationKeys> stations;
  if (kind == TemFileKind::kZongeAvg) {
    // The units of a Zonge file are in the .mde file beside it; without one, Zonge's defaults.
    const std::string mde_path = ZongeModeFileFor(path);
    if (!mde_path.empty()) {
      if (auto error = LoadTextFile(mde_path, mde, max_view_bytes, true)) {
        return ActionResult::Failed(*error);
      }
    }
    AvgTable table;
    if (!ReadAvgTable(lines, table)) {
      for (const AvgStation& st : table.stations) stations.push_back({st.name, {}, {}});
    }
  }
  memo3.SetLines(std::move(lines));
  memo3_mde_ = std::move(mde);
  memo3_path_ = path;
  status.clear();
  reference_source = SourceOf(kind);
  tem_stations.clear();
  for (const StationKeys& s : stations) tem_stations.push_back(s.name);
  tem_station = StationFor(stations, sounding_ ? sounding_->path : memo1_path_);
  ClearReference();
  return ActionResult::Done();
}

void FormState::SelectReferenceSource(ReferenceSource source) {
  if (source == reference_source) return;
  reference_source = source;
  ClearReference();
}

void FormState::SelectTemStation(const std::string& station) {
  if (station == tem_station) return;
  tem_station = station;
  ClearReference();
}

void FormState::SelectMethod(CorrectionMethod m) {
  const bool scalar_before = method_ == CorrectionMethod::kScalar;
  method_ = m;
  method_chosen_ = true;
  // The scalar method's reference is every period's, the tensor methods' the slider's points.
  if (scalar_before != (m == CorrectionMethod::kScalar) && reference_curve_ok_ && !correction_) {
    DrawReferenceCurve();
  }
  UpdateAdjustEnabled();
}

bool FormState::MethodAvailable(CorrectionMethod m) const {
  if (m == CorrectionMethod::kScalar || !sounding_) return true;
  const ReferenceKind kind = reference_kind().value_or(ReferenceKind::kModel);
  return !MethodRefused(m, *sounding_, kind, MethodPoints());
}

int FormState::MethodPoints() const {
  // Before the slider is set up for a reference, the points it will start at.
  return reference_ && reference_->reference.kind != ReferenceKind::kTemResistivity
             ? trackbar1.position()
             : ReferencePoints(ws.nfreq);
}

std::string FormState::FollowInputs() {
  // A method the user chose stays chosen: "Adjust !" refuses it, saying why, where it cannot
  // correct what was read. The default follows what was read, and says why it left the tensor tie.
  if (!sounding_ || method_chosen_) return {};
  const ReferenceKind kind = reference_kind().value_or(ReferenceKind::kModel);
  const int points = MethodPoints();
  const CorrectionMethod before = method_;
  method_ = DefaultMethod(*sounding_, kind, points);
  const std::optional<SiteError> refused = MethodRefused(before, *sounding_, kind, points);
  if (!refused || method_ == before) return {};
  return refused->kind == SiteFailure::kNeedsAllComponents
             ? "The sounding lacks a component: the scalar method corrects it"
             : "TEM apparent resistivity has no impedances to tie to: the scalar method corrects "
               "against it";
}

ActionResult FormState::GetMtTensor(Placeholders placeholders) {
  status.clear();
  auto sounding = std::make_shared<Sounding>();
  if (auto error = ReadSounding(memo1.shared_lines(), placeholders, *sounding)) {
    std::string message = *error;
    // The reader's own refusals of a standard EDI file: "Tidy EDI" rewrites it into the layout
    // the reader takes.
    TidiedEdi tidied;
    if (error->find("placeholder") == std::string::npos && !memo1.lines().empty() &&
        !TidyEdi(memo1.lines(), tidied)) {
      message += kTidyHint;
    }
    return Report(ActionResult::Failed(message));
  }
  sounding->path = memo1_path_;
  if (tidy_record_ && tidied_revision_ == memo1.revision()) sounding->tidied = tidy_record_;
  ClearMeasured(series);
  ClearCorrection();
  CommitSounding(*sounding, ws);
  known_ = {};
  for (int i = 1; i <= ws.nfreq; ++i) {
    known_[static_cast<std::size_t>(i)] = sounding->rows[static_cast<std::size_t>(i - 1)].known;
    DrawMeasuredRow(ws, i, series, known_[static_cast<std::size_t>(i)]);
  }
  sounding_ = std::move(sounding);
  reference_at_.reset();
  DescribeTemReference();
  if (!reference_) {
    const std::string said = FollowInputs();
    UpdateAdjustEnabled();
    return Report(ActionResult::Done(said));
  }
  // The reference belongs to the sounding's periods: computed anew at them, as the slider's
  // action would, so that "Adjust !" never ties this sounding to another's periods.
  const ActionResult reference = ReferenceSetUp();
  const std::string said = FollowInputs();
  if (reference.ok) DrawReferenceCurve();  // at the points of the method chosen
  UpdateAdjustEnabled();
  std::string message = reference.ok ? std::string() : reference.message;
  if (!said.empty()) message += (message.empty() ? "" : "; ") + said;
  return Report(ActionResult::Done(message));
}

void FormState::StepTiePoint(int direction) {
  updown1.Step(direction);
  tie_point = updown1.position();
}

void FormState::SelectTiePoint(int k) {
  updown1.SetPosition(k);
  tie_point = updown1.position();
}

ChartExtents FormState::Extents() const {
  return fit_data_ ? ExtentsHolding(series) : kWindowExtents;
}

std::string FormState::OutsideExtentsNote() const {
  const ChartExtents extents = Extents();
  const int outside = PointsOutside(series, extents);
  if (outside == 0) return {};
  auto text = [](const AxisExtent& a) {
    return std::to_string(a.min) + " to " + std::to_string(a.max);
  };
  return std::to_string(outside) + (outside == 1 ? " point lies" : " points lie") +
         " outside the charts (log T " + text(extents.period) + ", log rho " + text(extents.rho) +
         ") and " + (outside == 1 ? "is" : "are") +
         " not drawn; \"fit the data\" widens the charts to hold them";
}

std::string FormState::StatusLine() const {
  const std::string note = OutsideExtentsNote();
  if (note.empty()) return status;
  return status.empty() ? " " + note : status + "; " + note;
}

}  // namespace ss
