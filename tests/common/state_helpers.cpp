#include "common/state_helpers.h"

namespace ss::testing {

std::string HalfSpaceEdiPath() {
  return std::string(STATICSHIFT_SOURCE_DIR) + "/tests/data/halfspace.edi";
}

std::string SiteEdiPath() {
  return std::string(STATICSHIFT_SOURCE_DIR) + "/data/sample/site.edi";
}

std::string SiteModelPath() {
  return std::string(STATICSHIFT_SOURCE_DIR) + "/data/sample/site.mod";
}

namespace {

// "" when the action did its work and left no message, else what it said.
std::string Said(const ActionResult& r, const FormState& s) {
  if (!r.ok) return r.message.empty() ? "(failed without a message)" : r.message;
  return s.status;
}

}  // namespace

std::string ReadSounding(FormState& s, const TextLines& edi, const TextLines& model) {
  s.memo1.SetLines(edi);
  if (auto said = Said(s.GetMtTensor(), s); !said.empty()) return said;
  s.memo3.SetLines(model);
  return Said(s.LoadModel(), s);
}

std::string OpenSounding(FormState& s, const std::string& edi_path, const std::string& model_path) {
  if (auto r = s.OpenEdiFile(edi_path); !r.ok) return Said(r, s);
  if (auto said = Said(s.GetMtTensor(), s); !said.empty()) return said;
  if (auto r = s.OpenModelFile(model_path); !r.ok) return Said(r, s);
  return Said(s.LoadModel(), s);
}

std::string AdjustAt(FormState& s, int points, int tie) {
  if (points != 0) {
    if (auto said = Said(s.SetReferencePoints(points), s); !said.empty()) return said;
  }
  if (tie != 0) s.SelectTiePoint(tie);
  return Said(s.Adjust(), s);
}

std::string ReadAndAdjust(FormState& s, const TextLines& edi, const TextLines& model, int points,
                          int tie) {
  if (auto said = ReadSounding(s, edi, model); !said.empty()) return said;
  return AdjustAt(s, points, tie);
}

std::string OpenAndAdjust(FormState& s, const std::string& edi_path, const std::string& model_path,
                          int points, int tie) {
  if (auto said = OpenSounding(s, edi_path, model_path); !said.empty()) return said;
  return AdjustAt(s, points, tie);
}

std::vector<std::uint64_t> SeriesRevisions(const FormState& s) {
  std::vector<std::uint64_t> r;
  for (int i = 0; i < kSeriesCount; ++i) r.push_back(s.series.at(i).revision());
  return r;
}

StateSnapshot::StateSnapshot(const FormState& s)
    : counts{s.ws.nfreq, s.ws.nref, s.ws.nmodel, s.ws.ntem, s.ws.adjpoint},
      freq(s.ws.freq),
      zrot(s.ws.zrot),
      zxyreal(s.ws.zxyreal),
      rhoxy(s.ws.rhoxy),
      model(s.ws.model),
      refrho(s.ws.refrho),
      trackbar{s.trackbar1.min(), s.trackbar1.max(), s.trackbar1.position()},
      updown{s.updown1.min(), s.updown1.max(), s.updown1.position()},
      label1(s.TiePointText()),
      button2(s.button2_enabled),
      views{s.memo2.revision(), s.memo3.revision(), s.memo4.revision()},
      series(SeriesRevisions(s)) {}

std::string StateSnapshot::ChangedSince(const StateSnapshot& before) const {
  std::string changed;
  const auto check = [&changed](bool same, const char* name) {
    if (!same) changed += changed.empty() ? name : std::string(", ") + name;
  };
  check(counts == before.counts, "counts");
  check(freq == before.freq, "freq");
  check(zrot == before.zrot, "zrot");
  check(zxyreal == before.zxyreal, "zxyreal");
  check(rhoxy == before.rhoxy, "rhoxy");
  check(model == before.model, "model");
  check(refrho == before.refrho, "refrho");
  check(trackbar == before.trackbar, "trackbar1");
  check(updown == before.updown, "updown1");
  check(label1 == before.label1, "label1");
  check(button2 == before.button2, "button2");
  check(views == before.views, "views");
  check(series == before.series, "series");
  return changed;
}

}  // namespace ss::testing
