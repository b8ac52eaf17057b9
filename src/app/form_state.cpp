// The window's state: loading files into the views, "Get MT  tensor" and the tie-point selector.
#include "app/form_state.h"

#include <algorithm>
#include <memory>

#include "app/site_view.h"
#include "io/tem/tem_file_kind.h"
#include "series/draw.h"
#include "series/extents.h"

namespace ss {

const char* const kStatusContact = "   staticshift@mt-group.example";

namespace {

// Reads a file for a view. A file that cannot be read, or holds nothing to show, fails with the
// error box's text and changes nothing: the view keeps the previous file.
std::optional<std::string> LoadViewLines(const std::string& path, std::uintmax_t max_bytes,
                                         bool refuse_empty, TextLines& lines) {
  if (auto error = LoadTextFile(path, lines, max_bytes, true)) return error;
  if (refuse_empty && lines.empty()) return "Unable to read file \"" + path + "\": it is empty";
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

// The reference selector's setting for what a file holds.
ReferenceSource SourceOf(TemFileKind kind) {
  switch (kind) {
    case TemFileKind::kTemix:
    case TemFileKind::kColumns:
      return ReferenceSource::kTemResistivity;
    case TemFileKind::kZongeAvg:
    case TemFileKind::kTransientText:
      return ReferenceSource::kTemSmooth;
    default:
      return ReferenceSource::kLayeredModel;
  }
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
  corrected_sounding_.reset();
  corrected_model_path_.clear();
}

ActionResult FormState::OpenEdiFile(const std::string& path) {
  TextLines lines;
  if (auto error = LoadViewLines(path, max_view_bytes, refuse_empty_files, lines)) {
    return ActionResult::Failed(*error);
  }
  memo1.SetLines(std::move(lines));
  memo1_path_ = path;
  tidy_record_.reset();
  status.clear();
  // A new text: "Adjust !" waits until "Get MT  tensor" has read it, so that it never corrects
  // the previous sounding while this one is on screen.
  button2_enabled = false;
  ClearMeasured(series);
  series[SeriesId::kReference].Clear();
  ClearCorrection();
  return ActionResult::Done();
}

ActionResult FormState::OpenTemixFile(const std::string& path) {
  TextLines lines;
  if (auto error = LoadViewLines(path, max_view_bytes, false, lines)) {
    return ActionResult::Failed(*error);
  }
  memo2.SetLines(std::move(lines));
  return ActionResult::Done();
}

ActionResult FormState::OpenModelFile(const std::string& path) {
  TextLines lines, mde;
  if (auto error = LoadViewLines(path, max_view_bytes, refuse_empty_files, lines)) {
    return ActionResult::Failed(*error);
  }
  const TemFileKind kind = RecognizeTemFile(lines);
  std::vector<std::string> stations;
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
      for (const AvgStation& st : table.stations) stations.push_back(st.name);
    }
  }
  memo3.SetLines(std::move(lines));
  memo3_mde_ = std::move(mde);
  memo3_path_ = path;
  status.clear();
  reference_source = SourceOf(kind);
  if (stations != tem_stations || stations.empty()) {
    tem_station = stations.empty() ? std::string() : stations.front();
  }
  tem_stations = std::move(stations);
  return ActionResult::Done();
}

bool FormState::SoundingComplete() const {
  for (int i = 1; i <= ws.nfreq; ++i) {
    for (const bool known : known_[static_cast<std::size_t>(i)]) {
      if (!known) return false;
    }
  }
  return true;
}

bool FormState::MethodAvailable(CorrectionMethod m) const {
  if (m == CorrectionMethod::kScalar) return true;
  return SoundingComplete() && reference_kind_ != ReferenceKind::kTemResistivity;
}

std::string FormState::FallBackToScalar() {
  if (MethodAvailable(method)) return {};
  method = CorrectionMethod::kScalar;
  return !SoundingComplete() ? "The sounding lacks a component: the scalar method corrects it"
                             : "TEM apparent resistivity has no impedances to tie to: the scalar "
                               "method corrects against it";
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
    if (draw_charts) DrawMeasuredRow(ws, i, series, known_[static_cast<std::size_t>(i)]);
  }
  sounding_ = std::move(sounding);
  const std::string said = FallBackToScalar();
  if (reference_kind_ == ReferenceKind::kTemResistivity) {
    if (draw_charts) DrawTemData();
    button2_enabled = ws.nfreq > 0;
  } else if (ws.nmodel != 0) {
    // The reference curve belongs to the sounding's periods: computed anew at them, as the
    // slider's action would, so that "Adjust !" never ties this sounding to another's periods.
    trackbar1.SetMin(1);
    trackbar1.SetMax(ws.nfreq / kReferenceRangeDivisor);
    ws.nref = trackbar1.position();
    const ActionResult reference = ComputeReferenceCurve();
    button2_enabled = reference.ok;
    if (!reference.ok) {
      series[SeriesId::kReference].Clear();
      ws.nref = 0;
      // The sounding was read all the same; a scalar correction needs no reference points.
      button2_enabled = method == CorrectionMethod::kScalar && ws.nfreq > 0;
      return Report(ActionResult::Done(reference.message + (said.empty() ? "" : "; " + said)));
    }
  }
  return Report(ActionResult::Done(said));
}

void FormState::StepTiePoint(int direction) {
  updown1.Step(direction);
  tie_point = updown1.position();
}

void FormState::SelectTiePoint(int k) {
  updown1.SetPosition(k);
  tie_point = updown1.position();
}

std::string FormState::OutsideExtentsNote() const {
  const int outside = PointsOutside(series, kWindowExtents);
  if (outside == 0) return {};
  return std::to_string(outside) + (outside == 1 ? " point lies" : " points lie") +
         " outside the charts (log T -4 to 4, log rho -3 to 3) and " +
         (outside == 1 ? "is" : "are") + " not drawn";
}

std::string FormState::StatusLine() const {
  const std::string note = OutsideExtentsNote();
  if (note.empty()) return status;
  return status.empty() ? " " + note : status + "; " + note;
}

}  // namespace ss
