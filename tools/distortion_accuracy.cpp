// The accuracy study of the distortion matrix tied to a layered reference
// (scripts/distortion-accuracy): for N random earths of each kind (a regional 1D earth, and a
// 2D-like one whose TE and TM modes come from two layered models sharing their top layers, the
// strike at 0-60 degrees), a sounding distorted by a random C = g T S A (gain 0.3-3, twist and
// shear -0.5..0.5, anisotropy -0.4..0.4) with 1% noise of each row of the tensor; C fitted over
// the periods the phase tensor calls 1D, with the TE model as the reference; the sounding
// corrected by it beside the same sounding corrected by the true C.
//
//   distortion_accuracy N [SEED] [WORST]
// WORST > 0 lists that many of the worst sites with their earths and C.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "distortion/dimensionality.h"
#include "distortion/distortion_fit.h"
#include "distortion/groom_bailey.h"
#include "distortion/phase_tensor.h"
#include "forward/layered_forward.h"
#include "forward/regional_tensor.h"
#include "forward/synth.h"

namespace {

using ss::FixedText;
using ss::GeneralText;

constexpr int kPeriods = 50;  // 1e-4 to 1e3 s
// chi^2 / dof of a fit above which its reference misses the sounding beyond the noise.
constexpr double kMisfitFlag = 2;

struct Earth {
  std::vector<double> rho, thickness;  // ohm.m and m, top down; the basement has no thickness
};

// The model as the forward routine takes it: resistivities then thicknesses from entry 1.
ss::DArray ModelOf(const Earth& e, int& nmodel) {
  ss::DArray m(1);
  for (const double r : e.rho) m.push_back(r);
  for (const double h : e.thickness) m.push_back(h);
  m.push_back(9999);
  nmodel = static_cast<int>(e.rho.size() + e.thickness.size());
  return m;
}

std::string Describe(const Earth& e) {
  std::string s;
  for (std::size_t i = 0; i < e.rho.size(); ++i) {
    s += GeneralText(e.rho[i], 3) +
         (i < e.thickness.size() ? "/" + GeneralText(e.thickness[i], 3) + " " : "");
  }
  return s;
}

struct Site {
  int index = 0;
  bool two_d = false;
  Earth te, tm;
  int shared = 0;  // the top layers the TE and TM models share (all of a 1D earth's)
  // The reference holds only at the periods that see the shared layers alone (as the periods a
  // TEM sounding constrains); otherwise it is taken at every period.
  bool constrained = false;
  ss::PeriodRun run = ss::PeriodRun::kStrict;
  double strike = 0;
  ss::GroomBailey truth;
  bool refused = false;
  std::string reason;
  int used = 0;             // periods fitted over
  double c_error = 0;       // ||C_est - C||_F / ||C||_F
  double e_true = 0;        // rms |C^-1 Z - Z_u| / |Z_u|, the true C
  double e_est = 0;         // the same with the fitted C
  double d = 0;             // rms |C_est^-1 Z - C^-1 Z| / |Z_u|
  double mahalanobis = 0;   // of C_est - C under the fitted covariance
  double reduced_chi2 = 0;  // chi^2 / dof of the fit
  ss::GroomBailey found;    // the fitted C's form
};

// (a - b)^T cov^-1 (a - b) over the four elements (Gaussian elimination, cov positive definite).
double Mahalanobis(const ss::RealMatrix2& a, const ss::RealMatrix2& b,
                   const std::array<double, 16>& cov) {
  double m[4][5];
  double d[4];
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t j = 0; j < 4; ++j) m[i][j] = cov[4 * i + j];
    d[i] = m[i][4] = a[i / 2][i % 2] - b[i / 2][i % 2];
  }
  for (int p = 0; p < 4; ++p) {
    for (int i = p + 1; i < 4; ++i) {
      const double f = m[i][p] / m[p][p];
      for (int j = p; j < 5; ++j) m[i][j] -= f * m[p][j];
    }
  }
  double x[4];
  for (int i = 3; i >= 0; --i) {
    x[i] = m[i][4];
    for (int j = i + 1; j < 4; ++j) x[i] -= m[i][j] * x[j];
    x[i] /= m[i][i];
  }
  return d[0] * x[0] + d[1] * x[1] + d[2] * x[2] + d[3] * x[3];
}

// rms over rows and components of |a - b| / the size of the row's undistorted tensor.
double RelativeRms(const std::vector<ss::TensorRow>& a, const std::vector<ss::TensorRow>& b,
                   const std::vector<ss::Tensor>& undistorted) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    double size = 0;
    for (const ss::complex& z : undistorted[i]) {
      size += static_cast<double>(z.re * z.re + z.im * z.im);
    }
    size /= 2;  // |Z_TE|^2 + |Z_TM|^2 over 2
    for (std::size_t c = 0; c < 4; ++c) {
      const double dr = static_cast<double>(a[i].z[c].re - b[i].z[c].re);
      const double di = static_cast<double>(a[i].z[c].im - b[i].z[c].im);
      sum += (dr * dr + di * di) / size;
    }
  }
  return std::sqrt(sum / static_cast<double>(4 * a.size()));
}

// The periods where the TE model holds as the reference of both modes: those whose response (and
// that of every shorter period) moves by less than 3% in apparent resistivity when the layers below
// the shared ones are made ten times more conductive or more resistive, as the periods a TEM
// sounding constrains are chosen (kMaxUnseenEffect, kBelowContrast).
std::vector<bool> ReferenceHolds(const Site& s, const ss::DArray& periods) {
  std::vector<bool> holds(kPeriods, true);
  if (s.shared >= static_cast<int>(s.te.rho.size())) return holds;
  int n = 0;
  const ss::DArray te = ModelOf(s.te, n);
  ss::DArray rhoa, phase, rho_v;
  ss::CArray z;
  ss::LayeredForward(kPeriods, n, rhoa, periods, te, phase, z);
  for (const double factor : {10.0, 0.1}) {
    Earth v = s.te;
    for (std::size_t k = static_cast<std::size_t>(s.shared); k < v.rho.size(); ++k)
      v.rho[k] *= factor;
    const ss::DArray model = ModelOf(v, n);
    ss::LayeredForward(kPeriods, n, rho_v, periods, model, phase, z);
    bool still = true;
    for (int i = 1; i <= kPeriods; ++i) {
      still = still && std::fabs(std::log10(rho_v[i] / rhoa[i])) < std::log10(1.03);
      holds[static_cast<std::size_t>(i - 1)] = holds[static_cast<std::size_t>(i - 1)] && still;
    }
  }
  return holds;
}

void Run(Site& s, std::uint64_t noise_seed) {
  int nte = 0, ntm = 0;
  const ss::DArray te = ModelOf(s.te, nte), tm = ModelOf(s.tm, ntm);
  ss::SynthOptions o;
  o.high = 1e4;
  o.low = 1e-3;
  o.count = kPeriods;
  o.noise = 1;
  o.seed = noise_seed;
  o.distortion = ss::ComposeGroomBailey(s.truth);
  o.strike = s.strike;
  o.tm_model = tm;
  o.tm_nmodel = ntm;
  const std::vector<ss::TensorRow> rows = ss::SynthesizeSounding(te, nte, o);

  // The undistorted tensors, and the reference: the TE model's 1D tensor at every period.
  ss::DArray periods(kPeriods + 1), rhoa, phase;
  ss::CArray zte, ztm;
  for (int i = 1; i <= kPeriods; ++i) periods[i] = 1 / rows[static_cast<std::size_t>(i - 1)].freq;
  ss::LayeredForward(kPeriods, nte, rhoa, periods, te, phase, zte);
  ss::LayeredForward(kPeriods, ntm, rhoa, periods, tm, phase, ztm);
  std::vector<ss::Tensor> undistorted;
  std::vector<ss::TensorRow> truth_rows = rows;
  ss::DistortionReference reference;
  for (int i = 1; i <= kPeriods; ++i) {
    undistorted.push_back(ss::TwoDimensionalTensor(zte[i], ztm[i], s.strike));
    truth_rows[static_cast<std::size_t>(i - 1)].z = undistorted.back();
    reference.z.push_back(ss::OneDimensionalTensor(zte[i]));
  }

  const std::vector<ss::PhaseTensor> tensors = ss::ComputePhaseTensors(rows);
  std::vector<double> period_list(periods.begin() + 1, periods.end());
  const std::vector<bool> use = ss::OneDimensionalPeriods(
      tensors, period_list, s.constrained ? ReferenceHolds(s, periods) : std::vector<bool>(),
      s.run);
  ss::DistortionFit fit;
  if (const auto error = ss::FitDistortion(rows, reference, use, fit)) {
    s.refused = true;
    s.reason = ss::DistortionErrorText(*error);
    return;
  }
  s.used = static_cast<int>(fit.rows.size());
  s.reduced_chi2 = fit.chi2 / fit.dof;
  const ss::RealMatrix2 c = *o.distortion;
  double num = 0, den = 0;
  for (std::size_t i = 0; i < 2; ++i) {
    for (std::size_t j = 0; j < 2; ++j) {
      num += (fit.c[i][j] - c[i][j]) * (fit.c[i][j] - c[i][j]);
      den += c[i][j] * c[i][j];
    }
  }
  s.c_error = std::sqrt(num / den);
  const auto by_truth = ss::RemoveDistortion(rows, c, nullptr);
  const auto by_fit = ss::RemoveDistortion(rows, fit.c, nullptr);
  s.e_true = RelativeRms(by_truth, truth_rows, undistorted);
  s.e_est = RelativeRms(by_fit, truth_rows, undistorted);
  s.d = RelativeRms(by_fit, by_truth, undistorted);
  s.mahalanobis = Mahalanobis(fit.c, c, fit.covariance);
  ss::GroomBaileyForm form;
  if (!ss::DecomposeGroomBailey(fit.c, nullptr, form)) s.found = form.value;
}

std::string Name(const Site& s) {
  return std::string(s.two_d ? "2D" : "1D") +
         (s.constrained ? " where it holds" : " every period") +
         (s.run == ss::PeriodRun::kStrict ? " strict" : " tolerant");
}

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return std::nan("");
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(std::floor(q * static_cast<double>(v.size() - 1)))];
}

std::string Percent(double v) {
  return FixedText(100 * v, 2) + "%";
}

void Report(const std::vector<Site>& sites, bool two_d, bool constrained, ss::PeriodRun run) {
  std::vector<double> c_error, ratio, excess, used, gain;
  int n = 0, refused = 0, within = 0, covered = 0, flagged = 0, flagged_within = 0;
  for (const Site& s : sites) {
    if (s.two_d != two_d || s.constrained != constrained || s.run != run) continue;
    ++n;
    if (s.refused) {
      ++refused;
      continue;
    }
    c_error.push_back(s.c_error);
    ratio.push_back(s.d / s.e_true);
    excess.push_back(s.e_est / s.e_true);
    used.push_back(s.used);
    gain.push_back(std::fabs(s.found.gain / s.truth.gain - 1));
    within += s.d < s.e_true;
    if (s.reduced_chi2 > kMisfitFlag) {
      ++flagged;
      flagged_within += s.d < s.e_true;
    }
    covered += s.mahalanobis < 9.488;  // chi^2 with 4 degrees of freedom, 95%
  }
  const auto fitted = static_cast<double>(c_error.size());
  std::cout << "| " << (two_d ? "2D-like" : "regional 1D") << " | "
            << (constrained ? "where it holds" : "every period") << " | "
            << (run == ss::PeriodRun::kStrict ? "strict" : "tolerant") << " | " << n << " | "
            << refused << " | " << GeneralText(Quantile(used, 0.5), 3) << " | "
            << Percent(Quantile(c_error, 0.5)) << " / " << Percent(Quantile(c_error, 0.9)) << " / "
            << Percent(Quantile(c_error, 1)) << " | " << Percent(Quantile(gain, 0.5)) << " / "
            << Percent(Quantile(gain, 1)) << " | " << FixedText(Quantile(ratio, 0.5), 2) << " / "
            << FixedText(Quantile(ratio, 0.9), 2) << " / " << FixedText(Quantile(ratio, 1), 2)
            << " | " << FixedText(100 * within / fitted, 1) << "% | "
            << FixedText(Quantile(excess, 0.5), 3) << " / " << FixedText(Quantile(excess, 1), 3)
            << " | " << FixedText(100 * covered / fitted, 1) << "% | " << flagged << " ("
            << flagged - flagged_within << ") |\n";
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 100;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  const int worst = argc > 3 ? std::atoi(argv[3]) : 0;
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * unit(gen); };
  auto log_uniform = [&](double lo, double hi) { return lo * std::pow(hi / lo, unit(gen)); };
  auto layers = [&](Earth& e, int from, int to) {
    for (int k = from; k < to; ++k) {
      e.rho.push_back(log_uniform(1, 3000));
      if (k < to - 1) e.thickness.push_back(log_uniform(10, 2000));
    }
  };

  std::vector<Site> sites;
  for (int kind = 0; kind < 2; ++kind) {
    for (int i = 0; i < count; ++i) {
      Site s;
      s.index = i + 1;
      s.two_d = kind == 1;
      const int n = 2 + static_cast<int>(unit(gen) * 4);  // 2 to 5 layers
      layers(s.te, 0, n);
      if (s.two_d) {
        // The TM model keeps the top 1 to n - 1 layers and has its own below them.
        const int shared = 1 + static_cast<int>(unit(gen) * (n - 1));
        s.shared = shared;
        s.tm.rho.assign(s.te.rho.begin(), s.te.rho.begin() + shared);
        s.tm.thickness.assign(s.te.thickness.begin(), s.te.thickness.begin() + shared);
        layers(s.tm, shared, shared + 1 + static_cast<int>(unit(gen) * 3));
        s.strike = uniform(0, 60);
      } else {
        s.tm = s.te;
        s.shared = n;
      }
      s.truth = {log_uniform(0.3, 3), uniform(-0.5, 0.5), uniform(-0.5, 0.5), uniform(-0.4, 0.4)};
      // Each earth with the same noise: the reference at every period, with either run; and
      // for a 2D-like earth, where the reference holds, with the tolerant run.
      const std::uint64_t noise = seed * 1000003 + static_cast<std::uint64_t>(kind * count + i);
      for (const auto& [constrained, run] :
           {std::pair{false, ss::PeriodRun::kStrict}, std::pair{false, ss::PeriodRun::kTolerant},
            std::pair{true, ss::PeriodRun::kTolerant}}) {
        if (constrained && !s.two_d) continue;
        Site variant = s;
        variant.constrained = constrained;
        variant.run = run;
        Run(variant, noise);
        sites.push_back(variant);
      }
    }
  }
  std::cout << "| earths | reference | run | sites | refused | 1D periods used (median) | C error "
               "median / 90th / "
               "worst | gain error median / worst | d / e_true median / 90th / worst | d < e_true "
               "| e_est / e_true median / worst | C in its 95% region | chi2/dof > 2 (of them d > "
               "e_true) |\n";
  std::cout << "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  Report(sites, false, false, ss::PeriodRun::kStrict);
  Report(sites, false, false, ss::PeriodRun::kTolerant);
  Report(sites, true, false, ss::PeriodRun::kStrict);
  Report(sites, true, false, ss::PeriodRun::kTolerant);
  Report(sites, true, true, ss::PeriodRun::kTolerant);

  std::vector<const Site*> order;
  for (const Site& s : sites) {
    if (s.refused) {
      std::cerr << Name(s) << " site " << s.index << " refused: " << s.reason << "; TE "
                << Describe(s.te) << "\n";
    } else {
      order.push_back(&s);
    }
  }
  std::sort(order.begin(), order.end(),
            [](const Site* a, const Site* b) { return a->d / a->e_true > b->d / b->e_true; });
  for (int k = 0; k < worst && k < static_cast<int>(order.size()); ++k) {
    const Site& s = *order[static_cast<std::size_t>(k)];
    std::cerr << Name(s) << " site " << s.index << ": d/e_true " << FixedText(s.d / s.e_true, 2)
              << ", C error " << Percent(s.c_error) << " over " << s.used
              << " periods, Mahalanobis " << FixedText(s.mahalanobis, 1) << "; g "
              << GeneralText(s.truth.gain, 3) << " t " << GeneralText(s.truth.twist, 2) << " e "
              << GeneralText(s.truth.shear, 2) << " s " << GeneralText(s.truth.anisotropy, 2)
              << "; strike " << FixedText(s.strike, 1) << "; TE " << Describe(s.te) << "; TM "
              << Describe(s.tm) << "\n";
  }
  return 0;
}
