// The TEM tab: what the inversion of the TEM transients found, and what its MT reference holds at
// the sounding's periods.
#include <cmath>
#include <filesystem>

#include "app/form_state.h"
#include "core/number_text.h"

namespace ss {

namespace {

// The loop's shape decides what size means in the text: the side of a square, or the radius of a
// circle. The receiver is mentioned when either coordinate differs from zero, so a central
// receiver adds nothing.
std::string LoopText(const TemSetup& s) {
  std::string text = s.shape == LoopShape::kSquare
                         ? "square loop of " + GeneralText(s.size, 4) + " m"
                         : "circular loop of radius " + GeneralText(s.size, 4) + " m";
  // The factor 1e6 turns seconds into microseconds: a ramp of 2.5e-6 prints as "2.5 us". Zero or
  // below reads as a step.
  text += s.ramp > 0 ? ", ramp " + GeneralText(s.ramp * 1e6, 4) + " us" : ", step turn-off";
  if (s.rx_x != 0 || s.rx_y != 0) {
    text += ", receiver at " + GeneralText(s.rx_x, 4) + ", " + GeneralText(s.rx_y, 4) + " m";
  }
  return text;
}

// The layers of an earth, top down: "  1: 100 ohm.m, 250 m (0-250 m)".
void AddLayers(const TemEarth& earth, TextLines& lines) {
  // Depth to the top of the current layer, summed as the layers are passed. With thicknesses 250
  // and 100 the lines read 0-250 m, 250-350 m, then "below 350 m" for the last resistivity, which
  // has no thickness.
  double top = 0;
  for (std::size_t m = 0; m < earth.rho.size(); ++m) {
    std::string line =
        "  " + std::to_string(m + 1) + ": " + GeneralText(earth.rho[m], 4) + " ohm.m";
    if (m < earth.thickness.size()) {
      line += ", " + GeneralText(earth.thickness[m], 4) + " m (" + GeneralText(top, 4) + "-" +
              GeneralText(top + earth.thickness[m], 4) + " m)";
      top += earth.thickness[m];
    } else {
      line += ", below " + GeneralText(top, 4) + " m";
    }
    lines.push_back(std::move(line));
  }
}

}  // namespace

void FormState::DescribeTemReference() {
  // Raised before the early return, so that emptying the tab also counts as a change for whoever
  // compares revisions.
  ++tem_revision_;
  tem_picture_.reset();
  tem_report_.clear();
  tem_summary_.clear();
  // A layered model or TEM apparent resistivity carries no inversion, and then the tab stays as
  // emptied above.
  if (!reference_ || !reference_->inversion || !reference_->transients) return;
  const LoadedReference& r = *reference_;
  const TemInversionResult& inv = *r.inversion;
  const std::string file = std::filesystem::path(r.path).filename().string();
  const std::string station = r.station.empty() ? std::string() : " station " + r.station;
  tem_picture_ = FitPictureOf(
      inv, file + station + ": " + InversionSummary(inv, r.inversion_options), &*r.transients);
  TextLines& g = tem_summary_;
  g.push_back(file);
  if (!r.station.empty()) g.push_back("station " + r.station);
  g.push_back(LoopText(r.transients->setup));
  g.push_back("");
  g.push_back(r.inversion_options.kind == TemInversionKind::kSmooth
                  ? std::string("smooth inversion")
                  : std::to_string(r.inversion_options.few_layers) + "-layer inversion");
  g.push_back("chi^2/N " + GeneralText(inv.chi2, 3) + " after " + std::to_string(inv.iterations) +
              " iterations");
  // inv.time holds the gates the inversion used, the transients' own time all those of the
  // sounding.
  g.push_back(std::to_string(inv.time.size()) + " of " + std::to_string(r.transients->time.size()) +
              " gates used");
  g.push_back("depth of investigation " + GeneralText(inv.doi, 3) + " m");
  TextLines& t = tem_report_;
  t.push_back("TEM data: " + file + station + ", " + LoopText(r.transients->setup));
  t.push_back(InversionSummary(inv, r.inversion_options) + "; " + std::to_string(inv.time.size()) +
              " of " + std::to_string(r.transients->time.size()) + " gates used");
  for (const std::string& note : r.notes) t.push_back(note);
  t.push_back("The model (resistivity, thickness, depths):");
  AddLayers(inv.earth, t);
  for (std::size_t a = 0; a < inv.alternatives.size(); ++a) {
    t.push_back("An earth of " + std::to_string(inv.alternatives[a].rho.size()) +
                " layers that fits as well:");
    AddLayers(inv.alternatives[a], t);
  }
  const ReferenceAtRows* at = ReferenceAt();
  if (at != nullptr && !at->constrained.empty()) {
    int held = 0;
    for (const bool c : at->constrained) held += c ? 1 : 0;
    g.push_back("");
    g.push_back("its MT reference holds at " + std::to_string(held) + " of the sounding's " +
                std::to_string(at->constrained.size()) + " periods");
  }
  // Without the TEM curve at the sounding's rows the report ends in a hint. The table below reads
  // sounding_ unchecked, so it relies on ReferenceAt giving rows only while a sounding is read.
  if (at == nullptr || at->tem.rho.empty()) {
    t.push_back("Its MT reference at the sounding's periods: press \"Get MT  tensor\"");
    return;
  }
  t.push_back("Its MT reference at the sounding's periods (constrained: the TEM data hold it):");
  t.push_back("   period s   rho ohm.m   95% from    to   constrained");
  for (std::size_t i = 0; i < at->rho.size(); ++i) {
    // A period without a finite reference gets no line, so the table can be shorter than the
    // sounding.
    if (!std::isfinite(at->rho[i])) continue;
    const double sd = i < at->log10_sd.size() ? at->log10_sd[i] : std::nan("");
    // Two standard deviations in log10 become a factor: sd 0.05 gives 10^0.1 = 1.259, so 100 ohm.m
    // spans 79.43 to 125.9. A missing or infinite sd makes both limits NaN, while the row is still
    // listed.
    const double spread = std::isfinite(sd) ? std::pow(10.0, 2 * sd) : std::nan("");
    const double period = 1 / sounding_->rows[i].freq;
    // The widths 11, 12 and 11 match the heading's first three columns; change them together.
    t.push_back(PadLeft(GeneralText(period, 4), 11) + PadLeft(GeneralText(at->rho[i], 4), 12) +
                PadLeft(GeneralText(at->rho[i] / spread, 4), 11) +
                PadLeft(GeneralText(at->rho[i] * spread, 4), 8) +
                (at->Holds(i) ? "   yes" : "   no"));
  }
}

}  // namespace ss
