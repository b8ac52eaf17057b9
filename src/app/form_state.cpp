// The window's state: loading files into the views, "Get MT  tensor" and the tie-point selector.
#include "app/form_state.h"

#include <algorithm>
#include <memory>

#include "forward/curves.h"
#include "io/edi/edi_document.h"
#include "io/edi/edi_reader.h"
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

// Marks which components of each row read are data. A frequency that is a placeholder, or (when
// placeholders are refused) an impedance that is one, stops the reading with a message saying
// which components or rows are missing.
std::optional<std::string> MarkPlaceholders(const EdiScratch& scratch, const EdiDocument& doc,
                                            FormState::Placeholders placeholders,
                                            RowArray<std::array<bool, 4>>& known) {
  const int n = std::min(scratch.nfreq, kMaxRows);
  if (n <= 0) return std::nullopt;
  std::array<int, 4> missing_rows{};
  int first_partial = 0;
  int first_partial_component = 0;
  for (int i = 1; i <= n; ++i) {
    const auto& row = scratch.rows[static_cast<std::size_t>(i)];
    if (IsEdiPlaceholder(static_cast<double>(row[kColFreq]), doc.empty)) {
      return " Frequency " + std::to_string(i) + " is a placeholder (" + doc.EmptyWord() +
             ") for a missing value; \"Tidy EDI\" leaves such rows out";
    }
    for (int c = 0; c < 4; ++c) {
      const bool placeholder =
          IsEdiPlaceholder(static_cast<double>(row[kColZxxReal + 3 * c]), doc.empty) ||
          IsEdiPlaceholder(static_cast<double>(row[kColZxxImag + 3 * c]), doc.empty);
      known[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)] = !placeholder;
      if (!placeholder) continue;
      ++missing_rows[static_cast<std::size_t>(c)];
      if (first_partial == 0) {
        first_partial = i;
        first_partial_component = c;
      }
    }
  }
  if (placeholders == FormState::Placeholders::kMarkUnknown || first_partial == 0) {
    return std::nullopt;
  }
  std::string absent;
  for (int c = 0; c < 4; ++c) {
    if (missing_rows[static_cast<std::size_t>(c)] != n) continue;
    absent += (absent.empty() ? "Z" : ", Z") + std::string(kEdiComponents[c]);
  }
  if (!absent.empty()) {
    return " The sounding has no " + absent + ": the file holds only placeholders (" +
           doc.EmptyWord() + ") for " + (absent.size() > 3 ? "them" : "it") +
           ", and the correction needs all four components";
  }
  return " Frequency " + std::to_string(first_partial) + " holds a placeholder (" +
         doc.EmptyWord() + ") for a missing Z" + kEdiComponents[first_partial_component] +
         " value; \"Tidy EDI\" leaves such rows out";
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
  auto scratch = std::make_shared<EdiScratch>();
  if (auto error = ReadEdiImpedances(memo1.lines(), *scratch)) {
    return Report(ActionResult::Failed(*error));
  }
  // The text's structure, parsed once: for its EMPTY value here, and for the corrected file.
  auto doc =
      std::make_shared<const EdiDocument>(ParseEdiDocument(memo1.shared_lines(), &scratch->words));
  RowArray<std::array<bool, 4>> known{};
  if (auto error = MarkPlaceholders(*scratch, *doc, placeholders, known)) {
    return Report(ActionResult::Failed(*error));
  }
  using enum SeriesId;
  ClearSeries(series, {kRhoXX, kRhoXY, kRhoYX, kRhoYY, kAdjRhoXX, kAdjRhoXY, kAdjRhoYX, kAdjRhoYY,
                       kPhsXX, kPhsXY, kPhsYX, kPhsYY, kRotation});
  ws.nfreq = scratch->nfreq;
  sounding_text_ = doc->text;
  sounding_doc_ = std::move(doc);
  sounding_read_ = scratch;
  sounding_path_ = memo1_path_;
  for (int i = 1; i <= ws.nfreq; ++i) {
    const auto& row = scratch->rows[static_cast<std::size_t>(i)];
    auto d = [&row](int col) { return static_cast<double>(row[static_cast<std::size_t>(col)]); };
    ws.freq[i] = d(kColFreq);
    ws.zrot[i] = d(kColRot);
    ws.zxxreal[i] = d(kColZxxReal);
    ws.zxximag[i] = d(kColZxxImag);
    ws.zxxvar[i] = d(kColZxxVar);
    ws.zxyreal[i] = d(kColZxyReal);
    ws.zxyimag[i] = d(kColZxyImag);
    ws.zxyvar[i] = d(kColZxyVar);
    ws.zyxreal[i] = d(kColZyxReal);
    ws.zyximag[i] = d(kColZyxImag);
    ws.zyxvar[i] = d(kColZyxVar);
    ws.zyyreal[i] = d(kColZyyReal);
    ws.zyyimag[i] = d(kColZyyImag);
    ws.zyyvar[i] = d(kColZyyVar);
    ComputeRow(ws, i);
    if (draw_charts) DrawMeasuredRow(ws, i, series, known[static_cast<std::size_t>(i)]);
  }
  known_ = known;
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
