// Impedances from apparent resistivity and phase blocks.
//
// rho = 0.2·T·|Z|^2 gives |Z| = sqrt(5·f·rho); the argument is the phase in degrees as written,
// in whatever quadrant. A standard error of rho gives |Z| a relative error of half of rho's; a
// phase error in radians is a relative error of Z as well. With both, the variance is the mean of
// the two squared errors, so that errors that agree with each other give themselves back.
#include <cmath>

#include "io/edi/edi_convert.h"

namespace ss {

namespace {

struct ComponentBlocks {
  const EdiBlock* rho = nullptr;
  const EdiBlock* phase = nullptr;
  const EdiBlock* rho_spread = nullptr;
  const EdiBlock* phase_spread = nullptr;
};

// A standard error from an .ERR or .VAR value; NaN when it is missing or not usable.
double StandardError(const EdiBlock* b, std::size_t i) {
  if (b == nullptr) return std::nan("");
  const EdiValue& v = b->values[i];
  if (v.kind != EdiValueKind::kNumber || v.number < 0) return std::nan("");
  return b->kind.spread == EdiSpread::kVariance ? std::sqrt(v.number) : v.number;
}

}  // namespace

std::optional<std::string> ResistivityPhaseToImpedances(const EdiDocument& doc,
                                                        TransferFunction& out) {
  out = TransferFunction{};
  const EdiBlock* freq = doc.Find("FREQ");
  if (freq == nullptr) return std::string("Cannot convert resistivity and phase: no >FREQ block");
  const std::size_t n = freq->values.size();
  std::array<ComponentBlocks, kComponents> comps;
  const EdiBlock* rotation = doc.Find("RHOROT");
  if (rotation == nullptr) rotation = doc.Find("ZROT");
  for (const auto& b : doc.blocks) {
    const bool rho = b.kind.role == EdiBlockRole::kResistivity;
    if (!rho && b.kind.role != EdiBlockRole::kPhase) continue;
    ComponentBlocks& c = comps[static_cast<std::size_t>(b.kind.component)];
    const EdiBlock*& slot = b.kind.spread == EdiSpread::kNone
                                ? (rho ? c.rho : c.phase)
                                : (rho ? c.rho_spread : c.phase_spread);
    if (slot == nullptr) slot = &b;
  }
  std::vector<const EdiBlock*> used = {freq};
  if (rotation != nullptr) used.push_back(rotation);
  std::string names;
  for (std::size_t k = 0; k < comps.size(); ++k) {
    ComponentBlocks& c = comps[k];
    if (c.rho == nullptr || c.phase == nullptr) {
      c = ComponentBlocks{};  // a component needs both its resistivity and its phase
      continue;
    }
    for (const EdiBlock* b : {c.rho, c.phase, c.rho_spread, c.phase_spread}) {
      if (b != nullptr) used.push_back(b);
    }
    if (!names.empty()) names += ", ";
    names += c.rho->name + "/" + c.phase->name;
  }
  if (names.empty()) {
    return std::string(
        "Cannot convert resistivity and phase: no component has both a resistivity and a phase "
        "block");
  }
  for (const EdiBlock* b : used) {
    if (b->values.size() != n) {
      return "Cannot convert resistivity and phase: block >" + b->name + " holds " +
             std::to_string(b->values.size()) + " values, >FREQ " + std::to_string(n);
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (b->values[i].kind == EdiValueKind::kNotANumber) {
        return "Cannot convert resistivity and phase: block >" + b->name + ", value " +
               std::to_string(i + 1) + " \"" + b->values[i].text + "\" is not a number";
      }
    }
  }

  constexpr long double kDegree = kPi / 180.0L;
  out.has_rotation = rotation != nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    TransferRow row;
    const EdiValue& f = freq->values[i];
    row.freq_text = f.text;
    row.tensor.freq = f.number;
    row.rotation_text = rotation != nullptr ? rotation->values[i].text : "0";
    for (std::size_t k = 0; k < comps.size(); ++k) {
      const ComponentBlocks& c = comps[k];
      row.tensor.var[k] = std::nan("");
      if (c.rho == nullptr || f.missing()) continue;
      const EdiValue& rho = c.rho->values[i];
      const EdiValue& phase = c.phase->values[i];
      if (rho.missing() || phase.missing() || rho.number < 0 || f.number <= 0) continue;
      const long double modulus = std::sqrt(5.0L * f.number * rho.number);
      const long double angle = phase.number * kDegree;
      row.tensor.z[k] = complex{modulus * std::cos(angle), modulus * std::sin(angle)};
      row.tensor.known[k] = true;
      const double rho_err = StandardError(c.rho_spread, i);
      const double phase_err = StandardError(c.phase_spread, i);
      long double sum = 0;
      int terms = 0;
      if (std::isfinite(rho_err) && rho.number > 0) {
        const long double d = modulus * rho_err / (2.0L * rho.number);
        sum += d * d;
        ++terms;
      }
      if (std::isfinite(phase_err)) {
        const long double d = modulus * phase_err * kDegree;
        sum += d * d;
        ++terms;
      }
      if (terms > 0) row.tensor.var[k] = static_cast<double>(sum / terms);
    }
    out.rows.push_back(std::move(row));
  }
  out.source = names;
  return std::nullopt;
}

}  // namespace ss
