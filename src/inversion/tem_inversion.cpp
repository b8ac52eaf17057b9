// 1D inversion of TEM transients. The data are ln(-dBz/dt), weighted by their relative errors (a
// relative error is the error of the logarithm); the model parameters are ln rho (and ln h).
//
// Smooth form: Occam's inversion (occam.cpp) on a fixed mesh whose thicknesses grow
// geometrically from a fifth of the diffusion depth of the earliest gate to 1.5 times that of the
// latest. Few-layer form: Levenberg-Marquardt on ln rho and ln h from several starting models (the
// first from half-space fits of the early and late gates, the others drawn at random), keeping the
// best.
#include "inversion/tem_inversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>

#include "inversion/tem_gates.h"
#include "inversion/tem_problem.h"

namespace ss {

namespace {

using tem::Matrix;
using tem::Vector;

constexpr double kMu0 = 4e-7 * std::numbers::pi;
constexpr double kDoiShare = 0.95;
// Early gates left out after a first fit that misses the target by this factor, while they lie
// within one ramp length of the turn-off and this many standard deviations off it.
constexpr double kSettlingMisfit = 2, kSettlingResidual = 3;
// A few-layer model fits the data as well as the smooth one when its chi^2 lies below the 95th
// percentile of chi^2 for N gates of noise at the target, about N target + 1.645 sqrt(2N) (when
// the smooth model misses the target, within kAlternativeMisfit of its misfit). A tighter bound
// turns away the true earth itself on one sounding in a few: with 30 gates chi^2/N of the truth
// spreads by 0.26, and the smooth model, free to follow the noise, reaches the target below it.
constexpr double kAlternativeMisfit = 1.1, kAlternativeQuantile = 1.645;

double DiffusionDepth(double t, double rho) {
  return std::sqrt(2 * t * rho / kMu0);
}

// The resistivities (ohm.m) of the half-spaces that fit best all gates, the first third and the
// last third: one scan of ln rho 0.2 apart, refined by the parabola through the least and its
// neighbours.
std::array<double, 3> BestHalfSpaces(const tem::Problem& p) {
  const std::size_t n = static_cast<std::size_t>(p.d.size());
  const std::size_t third = std::max<std::size_t>(n / 3, 2);
  const std::size_t from[3] = {0, 0, n - third}, to[3] = {n, third, n};
  constexpr double kStep = 0.2;
  std::vector<std::array<double, 3>> chi2;
  std::vector<double> pred;
  for (double lr = tem::kLogRhoMin; lr <= tem::kLogRhoMax; lr += kStep) {
    p.forward.Response({{std::exp(lr)}, {}}, &pred, nullptr);
    std::array<double, 3> c{};
    for (int k = 0; k < 3; ++k) {
      for (std::size_t i = from[k]; i < to[k]; ++i) {
        const double r = pred[i] > 0 ? p.d[static_cast<Eigen::Index>(i)] - std::log(pred[i]) : 1e3;
        c[static_cast<std::size_t>(k)] += r * r;
      }
    }
    chi2.push_back(c);
  }
  std::array<double, 3> rho{};
  for (std::size_t k = 0; k < 3; ++k) {
    std::size_t b = 0;
    for (std::size_t j = 1; j < chi2.size(); ++j) b = chi2[j][k] < chi2[b][k] ? j : b;
    double lr = tem::kLogRhoMin + static_cast<double>(b) * kStep;
    if (b > 0 && b + 1 < chi2.size()) {
      const double y0 = chi2[b - 1][k], y1 = chi2[b][k], y2 = chi2[b + 1][k];
      const double curvature = y0 - 2 * y1 + y2;
      if (curvature > 0) lr += 0.5 * kStep * (y0 - y2) / curvature;
    }
    rho[k] = std::exp(lr);
  }
  return rho;
}

// Depth of investigation (see the header) on the mesh thickness of earth.
double DepthOfInvestigation(const tem::Problem& p, const TemEarth& earth) {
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

double LevenbergMarquardt(const tem::Problem& p, const TemInversionOptions& o, Vector& m,
                          int& iterations) {
  std::vector<double> pred;
  double chi2 = tem::Misfit(p, m, pred);
  double lambda = 1e-2;
  Matrix wj;
  Vector wr;
  for (int iter = 0; iter < o.max_iterations; ++iter) {
    ++iterations;
    tem::Linearise(p, m, wj, wr);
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
      const double c = tem::Misfit(p, trial, pred);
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

// The data of the gates and the forward routine prepared for them.
std::optional<std::string> SetUp(const TemSetup& setup, const TemGates& g, tem::Problem& p) {
  if (auto error = TemForward::Prepare(setup, g.time, p.forward)) return error;
  const auto n = static_cast<Eigen::Index>(g.time.size());
  p.d.resize(n);
  p.w.resize(n);
  for (Eigen::Index i = 0; i < n; ++i) {
    p.d[i] = std::log(g.value[static_cast<std::size_t>(i)]);
    p.w[i] = 1 / g.rel[static_cast<std::size_t>(i)];
  }
  return std::nullopt;
}

// The posterior covariance of the few-layer form, (J^T W^T W J)^-1 with a trace of damping.
Matrix FewLayerCovariance(const tem::Problem& p, const Vector& m) {
  Matrix wj;
  Vector wr;
  tem::Linearise(p, m, wj, wr);
  Matrix a = wj.transpose() * wj;
  for (Eigen::Index i = 0; i < a.rows(); ++i) a(i, i) += 1e-6 * (a(i, i) + 1e-9);
  return a.inverse();
}

// The few-layer form from its starting models: the first from the half-spaces of the early and
// late gates, the others drawn at random. Returns chi^2; m the best model.
double FewLayers(const tem::Problem& p, const TemInversionOptions& o, double first, double bottom,
                 const std::array<double, 3>& rho, Vector& m, int& iterations) {
  const double rho_all = rho[0], rho_early = rho[1], rho_late = rho[2];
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
      start[i] = s == 0
                     ? std::log(rho_early) + (std::log(rho_late) - std::log(rho_early)) *
                                                 static_cast<double>(i) / static_cast<double>(k - 1)
                     : lo + (hi - lo) * unit(gen);
    }
    double above = 0;
    for (Eigen::Index i = 0; i + 1 < k; ++i) {
      const double z = std::max(depths[static_cast<std::size_t>(i)], above * 1.1 + 1);
      start[k + i] = std::log(z - above);
      above = z;
    }
    const double c = LevenbergMarquardt(p, o, start, iterations);
    if (c < best) best = c, m = start;
  }
  return best;
}

bool AllFinite(const std::vector<double>& v) {
  return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

// What of a fit is not a finite number, if anything is.
std::optional<std::string> NotFinite(const TemInversionResult& r) {
  if (!AllFinite(r.earth.rho) || !AllFinite(r.earth.thickness) || !AllFinite(r.parameters)) {
    return std::string("the model");
  }
  if (!std::isfinite(r.chi2) || !AllFinite(r.predicted)) return std::string("its response");
  if (!std::isfinite(r.doi)) return std::string("its depth of investigation");
  if (!AllFinite(r.covariance)) return std::string("its covariance");
  for (const TemEarth& e : r.alternatives) {
    if (!AllFinite(e.rho) || !AllFinite(e.thickness)) return std::string("an alternative model");
  }
  return std::nullopt;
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
  TemGates gates = SelectTemGates(sounding, o.earliest_ramp_fraction, o.error_floor);
  r.notes = std::move(gates.notes);
  r.noise = gates.noise;
  if (gates.time.size() < 4) {
    std::string why;
    for (const std::string& note : r.notes) why += (why.empty() ? ": " : "; ") + note;
    return "only " + std::to_string(gates.time.size()) + " usable gates (4 are needed)" + why;
  }
  tem::Problem p;
  if (auto error = SetUp(sounding.setup, gates, p)) return error;
  const std::array<double, 3> rho = BestHalfSpaces(p);  // all gates, early, late
  const double first = std::clamp(DiffusionDepth(gates.time.front(), rho[1]) / 5, 0.5, 200.0);
  const double bottom = std::max(1.5 * DiffusionDepth(gates.time.back(), rho[2]), 20 * first);
  const std::vector<double> mesh = MeshThickness(o.mesh_layers, first, bottom);

  const bool smooth = o.kind == TemInversionKind::kSmooth;
  Vector m;
  double chi2 = 0;
  if (smooth) {
    p.layers = static_cast<std::size_t>(o.mesh_layers);
    p.fixed_thickness = mesh;
    m = Vector::Constant(o.mesh_layers, std::log(rho[0]));
  } else {
    p.layers = static_cast<std::size_t>(o.few_layers);
    p.with_thickness = true;
  }
  Matrix cov;
  std::vector<std::string> fit_notes;
  if (smooth) {
    r.iterations = tem::Occam(p, o.target_chi2, o.max_iterations, m, cov, chi2, fit_notes);
  } else {
    chi2 = FewLayers(p, o, first, bottom, rho, m, r.iterations);
  }
  // The earliest gates may hold what no layered earth gives: the receiver settling after the
  // turn-off, or a turn-off whose end is not linear. When the fit misses the target, those within
  // a ramp's length of the turn-off that lie far off it are left out and the fit starts again
  // without them (from its own model it would stay in the shape they forced on it).
  for (int round = 0; round < 3 && sounding.setup.ramp > 0; ++round) {
    // Once gates were left out, the rest is held to the target itself.
    const double misses = round == 0 ? kSettlingMisfit : 1.02;
    if (!(chi2 > misses * o.target_chi2 * static_cast<double>(p.d.size()))) break;
    std::vector<double> pred;
    tem::Misfit(p, m, pred);
    std::size_t drop = 0;
    while (drop < gates.time.size() && gates.time[drop] < sounding.setup.ramp &&
           std::abs(p.d[static_cast<Eigen::Index>(drop)] - std::log(pred[drop])) *
                   p.w[static_cast<Eigen::Index>(drop)] >
               kSettlingResidual) {
      ++drop;
    }
    if (drop == 0 || gates.time.size() < drop + 4) break;
    for (std::size_t i = 0; i < drop; ++i) {
      const double sd = std::abs(p.d[static_cast<Eigen::Index>(i)] - std::log(pred[i])) *
                        p.w[static_cast<Eigen::Index>(i)];
      r.notes.push_back("gate " + std::to_string(gates.index[i] + 1) +
                        " left out: " + std::to_string(static_cast<int>(std::lround(sd))) +
                        " standard deviations off the first fit within the ramp's length of the " +
                        "turn-off (the receiver settling, or the end of the turn-off)");
    }
    const auto cut = static_cast<std::ptrdiff_t>(drop);
    for (auto* v : {&gates.time, &gates.value, &gates.rel}) v->erase(v->begin(), v->begin() + cut);
    gates.index.erase(gates.index.begin(), gates.index.begin() + cut);
    if (auto error = SetUp(sounding.setup, gates, p)) return error;
    fit_notes.clear();
    if (smooth) {
      m = Vector::Constant(o.mesh_layers, std::log(rho[0]));
      r.iterations += tem::Occam(p, o.target_chi2, o.max_iterations, m, cov, chi2, fit_notes);
    } else {
      chi2 = FewLayers(p, o, first, bottom, rho, m, r.iterations);
    }
  }
  r.notes.insert(r.notes.end(), fit_notes.begin(), fit_notes.end());
  const double used = static_cast<double>(p.d.size());
  if (smooth && chi2 <= kMaxTemMisfit * used) {
    // Few-layer models of the same gates that fit as well: the MT reference checks the smooth
    // model's response against theirs (a sharp contrast that the mesh smears shows there). Not
    // for a fit that misses its data, which is no reference anyway.
    tem::Problem sharp;
    sharp.forward = p.forward;
    sharp.d = p.d;
    sharp.w = p.w;
    sharp.with_thickness = true;
    const double as_well =
        std::max(kAlternativeMisfit * chi2 / used,
                 o.target_chi2 * (1 + kAlternativeQuantile * std::sqrt(2 / used)));
    for (const int layers : {2, 3}) {
      TemInversionOptions few = o;
      few.few_layers = layers;
      sharp.layers = static_cast<std::size_t>(layers);
      Vector mf;
      int iterations = 0;
      const double c = FewLayers(sharp, few, first, bottom, rho, mf, iterations);
      if (c <= as_well * used) r.alternatives.push_back(tem::EarthOf(sharp, mf));
    }
  }
  if (!smooth) cov = FewLayerCovariance(p, m);
  const double per_gate = chi2 / used;
  if (per_gate > 1) cov *= per_gate;

  r.earth = tem::EarthOf(p, m);
  r.chi2 = per_gate;
  r.time = gates.time;
  r.observed = gates.value;
  r.error = gates.rel;
  p.forward.Response(r.earth, &r.predicted, nullptr);
  r.doi = DepthOfInvestigation(p, smooth ? r.earth : OnMesh(r.earth, mesh));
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
  if (auto what = NotFinite(r)) {
    return "the fit ended on values that are not numbers (" + *what +
           "): the gates may lie beyond what the forward routine computes";
  }
  out = std::move(r);
  return std::nullopt;
}

}  // namespace ss
