// The window's state: loading files into the views, "Get MT  tensor" and the tie-point selector.
#include "app/form_state.h"

#include <algorithm>
#include <memory>

#include "app/site_view.h"
#include "plot/draw.h"

namespace ss {

const char* const kStatusContact = "   staticshift@mt-group.example";

namespace {

// Reads a file for a view. A file the view cannot sensibly show (too large, or no text) is
// refused with refused set, before anything changes; any other failure empties the view.
ActionResult LoadView(TextView& view, const std::string& path, std::uintmax_t max_bytes,
                      bool& refused) {
  TextLines lines;
  if (auto error = LoadTextFile(path, lines, max_bytes, true, &refused)) {
    if (!refused) view.Clear();
    return ActionResult::Failed(*error);
  }
  view.SetLines(std::move(lines));
  return ActionResult::Done();
}

void ClearSeries(PlotSeries& series, std::initializer_list<SeriesId> ids) {
  for (SeriesId id : ids) series[id].Clear();
}

}  // namespace

FormState::FormState() {
  InitWorkspace(ws);
}

ActionResult FormState::Report(ActionResult result) {
  status = result.message;
  return result;
}

// A file a view cannot sensibly show (too large, or no text) is refused before anything changes:
// the view keeps its lines.
ActionResult FormState::OpenEdiFile(const std::string& path) {
  bool refused = false;
  ActionResult loaded = LoadView(memo1, path, max_view_bytes, refused);
  if (refused) return loaded;
  memo1_path_.clear();
  if (!loaded.ok) return loaded;
  memo1_path_ = path;
  // A new text: "Adjust !" waits until "Get MT  tensor" has read it, so that it never corrects
  // the previous sounding while this one is on screen.
  button2_enabled = false;
  using enum SeriesId;
  ClearSeries(series, {kRhoXX, kRhoXY, kRhoYX, kRhoYY, kAdjRhoXX, kAdjRhoXY, kAdjRhoYX, kAdjRhoYY,
                       kPhsXX, kPhsXY, kPhsYX, kPhsYY, kRotation, kReference});
  return loaded;
}

ActionResult FormState::OpenTemixFile(const std::string& path) {
  bool refused = false;
  return LoadView(memo2, path, max_view_bytes, refused);
}

ActionResult FormState::OpenModelFile(const std::string& path) {
  bool refused = false;
  ActionResult loaded = LoadView(memo3, path, max_view_bytes, refused);
  if (refused) return loaded;
  memo3_path_.clear();
  if (loaded.ok) memo3_path_ = path;
  return loaded;
}

ActionResult FormState::GetMtTensor(Placeholders placeholders) {
  status.clear();
  auto sounding = std::make_shared<Sounding>();
  if (auto error = ReadSounding(memo1.shared_lines(), placeholders, *sounding)) {
    return Report(ActionResult::Failed(*error));
  }
  sounding->path = memo1_path_;
  using enum SeriesId;
  ClearSeries(series, {kRhoXX, kRhoXY, kRhoYX, kRhoYY, kAdjRhoXX, kAdjRhoXY, kAdjRhoYX, kAdjRhoYY,
                       kPhsXX, kPhsXY, kPhsYX, kPhsYY, kRotation});
  CommitSounding(*sounding, ws);
  known_ = {};
  for (int i = 1; i <= ws.nfreq; ++i) {
    known_[static_cast<std::size_t>(i)] = sounding->rows[static_cast<std::size_t>(i - 1)].known;
    if (draw_charts) DrawMeasuredRow(ws, i, series, known_[static_cast<std::size_t>(i)]);
  }
  sounding_ = std::move(sounding);
  if (ws.nmodel != 0) {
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
      return ActionResult::Done(reference.message);  // the sounding was read all the same
    }
  }
  return ActionResult::Done();
}

void FormState::StepTiePoint(int direction) {
  updown1.Step(direction);
  tie_point = updown1.position();
}

void FormState::SelectTiePoint(int k) {
  updown1.SetPosition(k);
  tie_point = updown1.position();
}

}  // namespace ss
