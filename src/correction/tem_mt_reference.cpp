// The MT response of a TEM model with its uncertainty: linear propagation of the posterior
// covariance of the model parameters through the MT forward routine.
#include "correction/tem_mt_reference.h"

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
  for (std::size_t i = 0; i < nt; ++i) {
    r.rho.push_back(std::pow(10.0, base[i]));
    r.log10_sd.push_back(std::sqrt(std::max(r.covariance[i * nt + i], 0.0)));
    const double depth = std::sqrt(r.rho.back() * periods[i] / (2 * std::numbers::pi * kMu0));
    r.depth.push_back(depth);
    r.constrained.push_back(depth <= inv.doi);
  }
  out = std::move(r);
  return std::nullopt;
}

}  // namespace ss
