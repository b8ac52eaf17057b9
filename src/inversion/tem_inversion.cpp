// 1D inversion of TEM transients. The data are ln(-dBz/dt), weighted by their relative errors (a
// relative error is the error of the logarithm); the model parameters are ln rho (and ln h).
//
// Smooth form (Occam; Constable, Parker and Constable, 1987): on a fixed mesh whose thicknesses
// grow geometrically from a fifth of the diffusion depth of the earliest gate to 1.5 times that of
// the latest, each step solves (J^T W^T W J + mu R^T R) m = J^T W^T W (d - F(m0) + J m0) with R the
// first differences of ln rho, for a sweep of mu; it keeps the least misfit while that is above
// the target and, once the target is reached, the smoothest model that still reaches it.
// Few-layer form: Levenberg-Marquardt on ln rho and ln h from several starting models (the first
// from half-space fits of the early and late gates, the others drawn at random), keeping the best.
#include "inversion/tem_inversion.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace ss {

namespace {

constexpr double kMu0 = 4e-7 * std::numbers::pi;
constexpr double kLogRhoMin = -2.3, kLogRhoMax = 11.5;  // ln of 0.1 and 1e5 ohm.m
constexpr double kDoiShare = 0.95;

using Matrix = Eigen::MatrixXd;
using Vector = Eigen::VectorXd;

struct Problem {
  TemForward forward;
  Vector d, w;  // ln data, 1 / relative error
  std::size_t layers = 0;
  bool with_thickness = false;
  std::vector<double> fixed_thickness;  // smooth mesh
};

TemEarth EarthOf(const Problem& p, const Vector& m) {
  TemEarth e;
  for (std::size_t n = 0; n < p.layers; ++n) {
    e.rho.push_back(std::exp(std::clamp(m[static_cast<Eigen::Index>(n)], kLogRhoMin, kLogRhoMax)));
  }
  if (p.with_thickness) {
    for (std::size_t n = 0; n + 1 < p.layers; ++n) {
      e.thickness.push_back(
          std::exp(std::clamp(m[static_cast<Eigen::Index>(p.layers + n)], -1.0, 9.5)));
    }
  } else {
    e.thickness = p.fixed_thickness;
  }
  return e;
}

// chi^2 (not divided) of a model; its prediction in pred.
double Misfit(const Problem& p, const Vector& m, std::vector<double>& pred) {
  p.forward.Response(EarthOf(p, m), &pred, nullptr);
  double chi2 = 0;
  for (Eigen::Index i = 0; i < p.d.size(); ++i) {
    const double v = pred[static_cast<std::size_t>(i)];
    const double r = v > 0 ? (p.d[i] - std::log(v)) * p.w[i] : 1e3;
    chi2 += r * r;
  }
  return chi2;
}

// The weighted Jacobian W J of ln data and the weighted residual W (d - F).
void Linearise(const Problem& p, const Vector& m, Matrix& wj, Vector& wr) {
  std::vector<double> pred, jac;
  p.forward.Jacobian(EarthOf(p, m), p.with_thickness, pred, jac);
  const auto n = p.d.size();
  const auto cols = static_cast<Eigen::Index>(jac.size() / static_cast<std::size_t>(n));
  wj.resize(n, m.size());
  wj.setZero();
  wr.resize(n);
  for (Eigen::Index i = 0; i < n; ++i) {
    const double v = std::max(pred[static_cast<std::size_t>(i)], 1e-300);
    wr[i] = (p.d[i] - std::log(v)) * p.w[i];
    for (Eigen::Index c = 0; c < cols && c < m.size(); ++c) {
      wj(i, c) = jac[static_cast<std::size_t>(i * cols + c)] / v * p.w[i];
    }
  }
}

double DiffusionDepth(double t, double rho) {
  return std::sqrt(2 * t * rho / kMu0);
}

// The best half-space of a range of gates, by a scan of ln rho at 0.05 steps.
double BestHalfSpace(const Problem& p, std::size_t from, std::size_t to) {
  double best = 0, best_chi2 = INFINITY;
  std::vector<double> pred;
  for (double lr = kLogRhoMin; lr <= kLogRhoMax; lr += 0.1) {
    p.forward.Response({{std::exp(lr)}, {}}, &pred, nullptr);
    double chi2 = 0;
    for (std::size_t i = from; i < to; ++i) {
      const double r = pred[i] > 0 ? p.d[static_cast<Eigen::Index>(i)] - std::log(pred[i]) : 1e3;
      chi2 += r * r;
    }
    if (chi2 < best_chi2) best_chi2 = chi2, best = lr;
  }
  return std::exp(best);
}

// Depth of investigation (see the header) on the mesh thickness of earth.
double DepthOfInvestigation(const Problem& p, const TemEarth& earth) {
  std::vector<double> pred, jac;
  p.forward.Jacobian(earth, false, pred, jac);
  const std::size_t layers = earth.rho.size();
  std::vector<double> sens(layers, 0.0);
  for (std::size_t i = 0; i < pred.size(); ++i) {
    for (std::size_t n = 0; n < layers; ++n) {
      sens[n] += std::abs(jac[i * layers + n] / pred[i]) * p.w[static_cast<Eigen::Index>(i)];
    }
  }
  double total = 0;
  for (double s : sens) total += s;
  double cum = 0, top = 0;
  for (std::size_t n = 0; n + 1 < layers; ++n) {
    const double h = earth.thickness[n];
    if (cum + sens[n] >= kDoiShare * total) return top + h * (kDoiShare * total - cum) / sens[n];
    cum += sens[n];
    top += h;
  }
  return top;
}

std::vector<double> MeshThickness(int layers, double first, double bottom) {
  std::vector<double> depth, thick;
  const int interfaces = layers - 1;
  for (int k = 0; k < interfaces; ++k) {
    depth.push_back(first * std::pow(bottom / first, static_cast<double>(k) / (interfaces - 1)));
  }
  double above = 0;
  for (double z : depth) {
    thick.push_back(z - above);
    above = z;
  }
  return thick;
}

// The few-layer model resampled on a mesh (each mesh layer takes the resistivity at its middle).
TemEarth OnMesh(const TemEarth& e, const std::vector<double>& mesh) {
  TemEarth out;
  out.thickness = mesh;
  double top = 0;
  for (std::size_t n = 0; n <= mesh.size(); ++n) {
    const double mid = n < mesh.size() ? top + mesh[n] / 2 : top + 1e9;
    double z = 0;
    std::size_t layer = 0;
    while (layer < e.thickness.size() && z + e.thickness[layer] < mid) z += e.thickness[layer++];
    out.rho.push_back(e.rho[layer]);
    if (n < mesh.size()) top += mesh[n];
  }
  return out;
}

int Smooth(const Problem& p, const TemInversionOptions& o, Vector& m, Matrix& cov, double& chi2,
           std::vector<std::string>& notes) {
  const auto nm = m.size();
  Matrix r = Matrix::Zero(nm - 1, nm);
  for (Eigen::Index i = 0; i + 1 < nm; ++i) r(i, i) = -1, r(i, i + 1) = 1;
  const Matrix rtr = r.transpose() * r;
  const double n = static_cast<double>(p.d.size());
  const double target = o.target_chi2 * n;
  std::vector<double> pred;
  chi2 = Misfit(p, m, pred);
  double mu_last = 1;
  Matrix wj;
  Vector wr;
  int iter = 0;
  for (; iter < o.max_iterations; ++iter) {
    Linearise(p, m, wj, wr);
    const Matrix jtj = wj.transpose() * wj;
    const Vector rhs = wj.transpose() * (wr + wj * m);
    // Sweep mu from three decades above the last one down to three below, one per decade,
    // stopping once the misfit rises again past its least.
    double best_chi2 = INFINITY, best_mu = mu_last;
    Vector best_m = m;
    double smooth_mu = -1;
    Vector smooth_m;
    double smooth_chi2 = 0;
    const double scale = jtj.trace() / static_cast<double>(nm) + 1e-12;
    for (int k = 3; k >= -3; --k) {
      const double mu = mu_last * std::pow(10.0, k);
      const Vector trial = (jtj + mu * scale * rtr).ldlt().solve(rhs);
      const double c = Misfit(p, trial, pred);
      if (c < best_chi2) best_chi2 = c, best_mu = mu, best_m = trial;
      if (c <= target && smooth_mu < 0) smooth_mu = mu, smooth_m = trial, smooth_chi2 = c;
      if (c > best_chi2 * 1.5 && best_chi2 < INFINITY && k < 2) break;
    }
    Vector next;
    double next_chi2 = 0;
    if (smooth_mu > 0) {
      next = smooth_m, next_chi2 = smooth_chi2, mu_last = smooth_mu;
    } else {
      next = best_m, next_chi2 = best_chi2, mu_last = best_mu;
    }
    if (next_chi2 >= chi2 && chi2 > target) {
      // No improvement: a shorter step along the best direction.
      bool improved = false;
      for (double f = 0.5; f > 0.05; f /= 2) {
        const Vector trial = m + f * (best_m - m);
        const double c = Misfit(p, trial, pred);
        if (c < chi2) {
          next = trial, next_chi2 = c, improved = true;
          break;
        }
      }
      if (!improved) break;
    }
    const double change = (next - m).norm() / std::sqrt(static_cast<double>(nm));
    m = next;
    chi2 = next_chi2;
    if (chi2 <= target * 1.001 && change < 0.01) {
      ++iter;
      break;
    }
  }
  Linearise(p, m, wj, wr);
  const double scale = (wj.transpose() * wj).trace() / static_cast<double>(nm) + 1e-12;
  cov = (wj.transpose() * wj + mu_last * scale * rtr).inverse();
  if (chi2 > target * 1.05) {
    notes.push_back("the smooth model did not reach the target misfit (chi^2/N " +
                    std::to_string(chi2 / n) + ")");
  }
  return iter;
}

double LevenbergMarquardt(const Problem& p, const TemInversionOptions& o, Vector& m,
                          int& iterations) {
  std::vector<double> pred;
  double chi2 = Misfit(p, m, pred);
  double lambda = 1e-2;
  Matrix wj;
  Vector wr;
  for (int iter = 0; iter < o.max_iterations; ++iter) {
    ++iterations;
    Linearise(p, m, wj, wr);
    const Matrix jtj = wj.transpose() * wj;
    const Vector g = wj.transpose() * wr;
    bool accepted = false;
    for (int tries = 0; tries < 8; ++tries) {
      Matrix a = jtj;
      for (Eigen::Index i = 0; i < a.rows(); ++i) a(i, i) += lambda * (jtj(i, i) + 1e-6);
      Vector step = a.ldlt().solve(g);
      const double longest = step.cwiseAbs().maxCoeff();
      if (longest > 1.5) step *= 1.5 / longest;  // at most a factor e^1.5 at a time
      const Vector trial = m + step;
      const double c = Misfit(p, trial, pred);
      if (c < chi2) {
        const double gain = chi2 - c;
        m = trial;
        chi2 = c;
        lambda = std::max(lambda / 3, 1e-7);
        accepted = true;
        if (gain < 1e-4 * chi2) return chi2;
        break;
      }
      lambda *= 4;
    }
    if (!accepted) break;
  }
  return chi2;
}

}  // namespace

std::optional<std::string> InvertTem(const TemSounding& sounding, const TemInversionOptions& o,
                                     TemInversionResult& out) {
  if (o.kind == TemInversionKind::kSmooth && (o.mesh_layers < 20 || o.mesh_layers > 40)) {
    return std::string("the smooth mesh needs 20 to 40 layers");
  }
  if (o.kind == TemInversionKind::kFewLayers && (o.few_layers < 2 || o.few_layers > 6)) {
    return std::string("the few-layer form takes 2 to 6 layers");
  }
  if (!(o.error_floor > 0) || !(o.target_chi2 > 0) || o.max_iterations < 1 || o.starts < 1) {
    return std::string(
        "the error floor, the target misfit, iterations and starts must be positive");
  }
  if (sounding.time.size() != sounding.dbdt.size() ||
      (!sounding.error.empty() && sounding.error.size() != sounding.time.size())) {
    return std::string("the sounding's times, values and errors differ in number");
  }
  TemInversionResult r;
  // The gates used: up to the first that is not positive (the transient has sunk into the noise
  // there, and later gates are no better), without those whose error is above half their value.
  // A negative gate is noise: its magnitude is the noise level of the sounding, added to every
  // gate's error.
  double noise = 0;
  for (double v : sounding.dbdt) {
    if (v <= 0 && std::isfinite(v)) noise = std::max(noise, -v);
  }
  std::vector<double> time, value, rel;
  std::size_t early = 0;
  for (std::size_t i = 0; i < sounding.time.size(); ++i) {
    const double v = sounding.dbdt[i];
    if (sounding.time[i] < o.earliest_ramp_fraction * sounding.setup.ramp) {
      ++early;
      continue;
    }
    if (!(v > 0) || !std::isfinite(v)) {
      r.notes.push_back("gates " + std::to_string(i + 1) + " to " +
                        std::to_string(sounding.time.size()) + " left out: gate " +
                        std::to_string(i + 1) + " is not positive");
      break;
    }
    double e = sounding.error.empty() ? 0 : sounding.error[i] / v;
    if (e > 0.5) {
      r.notes.push_back("gate " + std::to_string(i + 1) +
                        " left out: its error is above half its value");
      continue;
    }
    if (!(e >= o.error_floor)) e = o.error_floor;
    e = std::hypot(e, noise / v);
    if (e > 0.5) {
      r.notes.push_back("gate " + std::to_string(i + 1) + " left out: below the noise of the " +
                        "negative gates");
      continue;
    }
    time.push_back(sounding.time[i]);
    value.push_back(v);
    rel.push_back(e);
  }
  if (early > 0) {
    r.notes.insert(r.notes.begin(), std::to_string(early) + " gates earlier than " +
                                        std::to_string(o.earliest_ramp_fraction) +
                                        " of the ramp left out");
  }
  if (time.size() < 4) {
    return "only " + std::to_string(time.size()) + " usable gates (4 are needed)";
  }
  Problem p;
  if (auto error = TemForward::Prepare(sounding.setup, time, p.forward)) return error;
  const auto n = static_cast<Eigen::Index>(time.size());
  p.d.resize(n);
  p.w.resize(n);
  for (Eigen::Index i = 0; i < n; ++i) {
    p.d[i] = std::log(value[static_cast<std::size_t>(i)]);
    p.w[i] = 1 / rel[static_cast<std::size_t>(i)];
  }
  const std::size_t third = std::max<std::size_t>(time.size() / 3, 2);
  const double rho_all = BestHalfSpace(p, 0, time.size());
  const double rho_early = BestHalfSpace(p, 0, third);
  const double rho_late = BestHalfSpace(p, time.size() - third, time.size());
  const double first = std::clamp(DiffusionDepth(time.front(), rho_early) / 5, 0.5, 200.0);
  const double bottom = std::max(1.5 * DiffusionDepth(time.back(), rho_late), 20 * first);
  const std::vector<double> mesh = MeshThickness(o.mesh_layers, first, bottom);

  Vector m;
  Matrix cov;
  double chi2 = 0;
  if (o.kind == TemInversionKind::kSmooth) {
    p.layers = static_cast<std::size_t>(o.mesh_layers);
    p.fixed_thickness = mesh;
    m = Vector::Constant(o.mesh_layers, std::log(rho_all));
    r.iterations = Smooth(p, o, m, cov, chi2, r.notes);
  } else {
    p.layers = static_cast<std::size_t>(o.few_layers);
    p.with_thickness = true;
    const auto k = static_cast<Eigen::Index>(o.few_layers);
    std::mt19937_64 gen(o.seed);
    std::uniform_real_distribution<double> unit(0, 1);
    const double lo = std::log(std::min({rho_early, rho_late, rho_all}) / 10);
    const double hi = std::log(std::max({rho_early, rho_late, rho_all}) * 10);
    double best = INFINITY;
    for (int s = 0; s < o.starts; ++s) {
      Vector start(2 * k - 1);
      std::vector<double> depths;
      for (Eigen::Index i = 0; i + 1 < k; ++i) {
        depths.push_back(s == 0 ? first * 3 *
                                      std::pow(bottom / (first * 3),
                                               static_cast<double>(i + 1) / static_cast<double>(k))
                                : first * std::pow(bottom / first, unit(gen)));
      }
      std::sort(depths.begin(), depths.end());
      for (Eigen::Index i = 0; i < k; ++i) {
        start[i] = s == 0 ? std::log(rho_early) + (std::log(rho_late) - std::log(rho_early)) *
                                                      static_cast<double>(i) /
                                                      static_cast<double>(k - 1)
                          : lo + (hi - lo) * unit(gen);
      }
      double above = 0;
      for (Eigen::Index i = 0; i + 1 < k; ++i) {
        const double z = std::max(depths[static_cast<std::size_t>(i)], above * 1.1 + 1);
        start[k + i] = std::log(z - above);
        above = z;
      }
      int iterations = 0;
      const double c = LevenbergMarquardt(p, o, start, iterations);
      r.iterations += iterations;
      if (c < best) best = c, m = start;
    }
    chi2 = best;
    Matrix wj;
    Vector wr;
    Linearise(p, m, wj, wr);
    Matrix a = wj.transpose() * wj;
    for (Eigen::Index i = 0; i < a.rows(); ++i) a(i, i) += 1e-6 * (a(i, i) + 1e-9);
    cov = a.inverse();
  }
  const double per_gate = chi2 / static_cast<double>(n);
  if (per_gate > 1) cov *= per_gate;

  r.earth = EarthOf(p, m);
  r.chi2 = per_gate;
  r.time = time;
  r.observed = value;
  r.error = rel;
  p.forward.Response(r.earth, &r.predicted, nullptr);
  r.doi = DepthOfInvestigation(
      p, o.kind == TemInversionKind::kSmooth ? r.earth : OnMesh(r.earth, mesh));
  const std::size_t layers = r.earth.rho.size();
  r.model.nmodel = static_cast<int>(2 * layers - 1);
  r.model.model.assign(2 * layers + 1, 0.0);
  for (std::size_t i = 0; i < layers; ++i) r.model.model[1 + i] = r.earth.rho[i];
  for (std::size_t i = 0; i + 1 < layers; ++i) r.model.model[1 + layers + i] = r.earth.thickness[i];
  r.model.model[2 * layers] = 9999;
  r.parameters.assign(m.data(), m.data() + m.size());
  r.covariance.resize(static_cast<std::size_t>(m.size() * m.size()));
  for (Eigen::Index i = 0; i < m.size(); ++i) {
    for (Eigen::Index j = 0; j < m.size(); ++j) {
      r.covariance[static_cast<std::size_t>(i * m.size() + j)] = cov(i, j);
    }
  }
  out = std::move(r);
  return std::nullopt;
}

}  // namespace ss
