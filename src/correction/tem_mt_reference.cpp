// The MT response of a TEM model with its uncertainty: linear propagation of the posterior
// covariance of the model parameters through the MT forward routine.
#include "correction/tem_mt_reference.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "forward/layered_forward.h"

namespace ss {

namespace {

constexpr double kMu0 = 4e-7 * std::numbers::pi;

// log10 rho_a of the earth given by parameters m (ln rho per layer, then ln h when they hold
// thicknesses; otherwise the thicknesses of fixed) at the periods.
std::vector<double> LogRho(const std::vector<double>& m, std::size_t layers,
                           const std::vector<double>& fixed, const DArray& periods,
                           CArray* z_out = nullptr) {
  const auto n = static_cast<int>(periods.size()) - 1;
  DArray values(2 * layers + 1, 0.0), rhoa, phase;
  CArray z;
  for (std::size_t i = 0; i < layers; ++i) values[1 + i] = std::exp(m[i]);
  for (std::size_t i = 0; i + 1 < layers; ++i) {
    values[1 + layers + i] = m.size() > layers ? std::exp(m[layers + i]) : fixed[i];
  }
  LayeredForward(n, static_cast<int>(2 * layers - 1), rhoa, periods, values, phase, z);
  if (z_out != nullptr) *z_out = z;
  std::vector<double> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    out[static_cast<std::size_t>(i)] = std::log10(rhoa[static_cast<std::size_t>(i) + 1]);
  return out;
}

// How far what lies below depth moves the MT response, at each period: the largest |change of
// log10 rho_a| when the earth below depth is replaced by a half-space kBelowContrast times more
// conductive or more resistive than the model's layer at that depth. Infinite at every period when
// depth is not positive.
std::vector<double> BelowEffect(const TemEarth& earth, double depth, const DArray& periods,
                                const std::vector<double>& base) {
  const std::size_t nt = periods.size() - 1;
  if (!(depth > 0)) return std::vector<double>(nt, INFINITY);
  std::vector<double> log_rho, thickness;
  double top = 0;
  for (std::size_t i = 0; i < earth.rho.size(); ++i) {
    log_rho.push_back(std::log(earth.rho[i]));
    const double bottom = i < earth.thickness.size() ? top + earth.thickness[i] : INFINITY;
    if (bottom >= depth) {
      thickness.push_back(depth - top);
      break;
    }
    thickness.push_back(earth.thickness[i]);
    top = bottom;
  }
  const double at_depth = log_rho.back();
  std::vector<double> effect(nt, 0.0);
  for (const double f : {-1.0, 1.0}) {
    log_rho.push_back(at_depth + f * std::log(kBelowContrast));
    const auto moved = LogRho(log_rho, log_rho.size(), thickness, periods);
    for (std::size_t i = 0; i < nt; ++i)
      effect[i] = std::max(effect[i], std::abs(moved[i] - base[i]));
    log_rho.pop_back();
  }
  return effect;
}

}  // namespace

std::optional<std::string> MtReferenceFromTem(const TemModel& inv,
                                              const std::vector<double>& periods,
                                              TemMtReference& out) {
  const std::size_t layers = inv.earth.rho.size();
  const std::size_t np = inv.parameters.size();
  if (layers == 0 || (np != layers && np != 2 * layers - 1) || inv.covariance.size() != np * np) {
    return std::string("the TEM model has no layer or no covariance of its parameters");
  }
  for (double t : periods) {
    if (!(std::isfinite(t) && t > 0)) return std::string("a period is not positive");
  }
  TemMtReference r;
  r.period = periods;
  DArray p(periods.size() + 1, 0.0);
  for (std::size_t i = 0; i < periods.size(); ++i) p[i + 1] = periods[i];
  CArray z;
  const std::vector<double> base = LogRho(inv.parameters, layers, inv.earth.thickness, p, &z);
  r.z.assign(z.begin() + 1, z.end());
  const std::size_t nt = periods.size();
  // G by central differences in each parameter.
  std::vector<double> g(nt * np);
  const double step = 1e-3;
  for (std::size_t j = 0; j < np; ++j) {
    std::vector<double> up = inv.parameters, down = inv.parameters;
    up[j] += step;
    down[j] -= step;
    const auto a = LogRho(up, layers, inv.earth.thickness, p);
    const auto b = LogRho(down, layers, inv.earth.thickness, p);
    for (std::size_t i = 0; i < nt; ++i) g[i * np + j] = (a[i] - b[i]) / (2 * step);
  }
  // G C G^T.
  std::vector<double> gc(nt * np, 0.0);
  for (std::size_t i = 0; i < nt; ++i) {
    for (std::size_t k = 0; k < np; ++k) {
      double v = 0;
      for (std::size_t j = 0; j < np; ++j) v += g[i * np + j] * inv.covariance[j * np + k];
      gc[i * np + k] = v;
    }
  }
  r.covariance.assign(nt * nt, 0.0);
  for (std::size_t i = 0; i < nt; ++i) {
    for (std::size_t l = 0; l < nt; ++l) {
      double v = 0;
      for (std::size_t k = 0; k < np; ++k) v += gc[i * np + k] * g[l * np + k];
      r.covariance[i * nt + l] = v;
    }
  }
  r.below_effect = BelowEffect(inv.earth, inv.doi, p, base);
  // The other earths that fit as well: the largest departure of their response from this one's
  // at each period, and the covariance of the one that departs most, as one standard deviation.
  r.alternative_effect.assign(nt, 0.0);
  std::vector<double> widest(nt, 0.0);
  double widest_norm = 0;
  for (const TemEarth& alt : inv.alternatives) {
    if (alt.rho.empty() || alt.thickness.size() + 1 != alt.rho.size()) continue;
    std::vector<double> m;
    for (double rho : alt.rho) m.push_back(std::log(rho));
    const auto other = LogRho(m, alt.rho.size(), alt.thickness, p);
    double norm = 0;
    for (std::size_t i = 0; i < nt; ++i) {
      const double d = other[i] - base[i];
      r.alternative_effect[i] = std::max(r.alternative_effect[i], std::abs(d));
      norm += d * d;
    }
    if (norm > widest_norm) {
      widest_norm = norm;
      for (std::size_t i = 0; i < nt; ++i) widest[i] = other[i] - base[i];
    }
  }
  for (std::size_t i = 0; i < nt; ++i) {
    for (std::size_t l = 0; l < nt; ++l) r.covariance[i * nt + l] += widest[i] * widest[l];
  }
  for (std::size_t i = 0; i < nt; ++i) {
    r.log10_sd.push_back(std::sqrt(std::max(r.covariance[i * nt + i], 0.0)));
  }
  const double most = std::log10(1 + kMaxUnseenEffect);
  // A longer period reaches deeper: it is constrained only when every shorter one is too (the
  // effects need not grow steadily, and one that passes by a dip is no better seen), and when the
  // covariance leaves its response no wider than the effects may move it.
  std::vector<std::size_t> order(nt);
  for (std::size_t i = 0; i < nt; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return periods[a] < periods[b]; });
  std::vector<bool> seen(nt, false);
  bool all_seen = true;
  for (const std::size_t i : order) {
    all_seen = all_seen && r.below_effect[i] <= most && r.alternative_effect[i] <= most;
    seen[i] = all_seen && r.log10_sd[i] <= most;
  }
  for (std::size_t i = 0; i < nt; ++i) {
    r.rho.push_back(std::pow(10.0, base[i]));
    const double depth = std::sqrt(r.rho.back() * periods[i] / (2 * std::numbers::pi * kMu0));
    r.depth.push_back(depth);
    r.constrained.push_back(seen[i]);
  }
  out = std::move(r);
  return std::nullopt;
}

}  // namespace ss
