/*
 * Compares a window state before and after an action by taking one snapshot at each moment and
 * asking the later one which parts differ. The workspace arrays, slider ranges and tie label are
 * held as values, while the views and series are represented by their revision numbers alone.
 * Nothing is written back to the state.
 */
#include "common/state_snapshot.h"

namespace ss::testing {

// Index i of the result belongs to series i, so two results compare position by position.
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
    // The first name goes in bare and later ones after a comma: changed freq and views give "freq,
    // views".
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
