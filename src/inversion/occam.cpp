// Occam's inversion (Constable, Parker and Constable, 1987) of a TEM sounding on a fixed mesh:
// the smoothest model (least first differences of ln rho) that fits the data to the target.
//
// Each iteration linearises at the current model m0 and forms the models
// m(mu) = (J^T W^T W J + mu R^T R)^-1 J^T W^T W (d - F(m0) + J m0), mu relative to the mean
// diagonal of J^T W^T W J, each with its misfit from a forward run. It sweeps mu down from above
// the last one, half a decade at a time, until a model reaches the target or the misfit has risen
// twice past its least. Once one reaches it, the largest mu that still does is found by regula
// falsi in log mu: the smoothest model at the target. Until then the least misfit is kept; where
// the linearisation fails (the models of the smaller mu misfit more than the current one, which is
// where plain Occam stalls above the target), shorter steps towards them are tried. At the target,
// a model is only taken when it is smoother at the target, and the iteration ends when none is or
// the model settles; above it, when the misfit no longer falls by a percent in three iterations.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/number_text.h"
#include "inversion/tem_problem.h"

namespace ss::tem {

namespace {

constexpr double kAtTarget = 1.02;  // a misfit this close above the target has reached it
constexpr double kSweepAbove = 1.5, kSweepBelow = 3, kSweepStep = 0.5;  // decades of mu

struct Trial {
  double log_mu = 0;
  Vector model;
  double chi2 = INFINITY;
};

// The linearised problem at one model.
struct Step {
  Matrix jtj, rtr;
  Vector rhs;
  double scale = 1;
  Trial At(const Problem& p, double log_mu, std::vector<double>& pred) const {
    Trial t;
    t.log_mu = log_mu;
    t.model = (jtj + std::pow(10.0, log_mu) * scale * rtr).ldlt().solve(rhs);
    t.chi2 = Misfit(p, t.model, pred);
    return t;
  }
};

// The model at aim of largest mu between hi (above aim) and lo (at or below it), by regula falsi
// on ln(chi2 / aim) in log mu; lo when that does not come closer.
Trial Smoothest(const Problem& p, const Step& step, Trial hi, Trial lo, double aim,
                std::vector<double>& pred) {
  Trial best = lo;
  for (int k = 0; k < 4 && best.chi2 < aim / kAtTarget; ++k) {
    const double fh = std::log(hi.chi2 / aim), fl = std::log(lo.chi2 / aim);
    const double span = hi.log_mu - lo.log_mu;
    const double lm = lo.log_mu + span * (-fl) / (fh - fl);
    const Trial t =
        step.At(p, std::clamp(lm, lo.log_mu + 0.05 * span, hi.log_mu - 0.05 * span), pred);
    if (t.chi2 <= aim) {
      lo = t;
      best = t;
    } else {
      hi = t;
    }
  }
  return best;
}

}  // namespace

int Occam(const Problem& p, double target_chi2, int max_iterations, Vector& m, Matrix& cov,
          double& chi2, std::vector<std::string>& notes) {
  const auto nm = m.size();
  Matrix r = Matrix::Zero(nm - 1, nm);
  for (Eigen::Index i = 0; i + 1 < nm; ++i) r(i, i) = -1, r(i, i + 1) = 1;
  const double n = static_cast<double>(p.d.size());
  const double target = target_chi2 * n, at_target = kAtTarget * target;
  std::vector<double> pred;
  chi2 = Misfit(p, m, pred);
  double log_mu = 1;
  Step step;
  step.rtr = r.transpose() * r;
  Matrix wj;
  Vector wr;
  int iter = 0, stalled = 0;
  for (; iter < max_iterations; ++iter) {
    Linearise(p, m, wj, wr);
    step.jtj = wj.transpose() * wj;
    step.rhs = wj.transpose() * (wr + wj * m);
    step.scale = step.jtj.trace() / static_cast<double>(nm) + 1e-12;
    std::vector<Trial> trials;
    std::size_t best = 0;
    int rising = 0;
    for (double lm = log_mu + kSweepAbove; lm > log_mu - kSweepBelow - 0.01; lm -= kSweepStep) {
      trials.push_back(step.At(p, lm, pred));
      const Trial& t = trials.back();
      if (t.chi2 < trials[best].chi2) best = trials.size() - 1, rising = 0;
      if (t.chi2 <= target) break;
      if (t.chi2 > trials[best].chi2 && ++rising == 2) break;
    }
    Trial next = trials[best];
    if (trials.front().chi2 <= target) {
      // Even the smoothest of the sweep reaches the target: smoother still, until one does not.
      Trial above = trials.front();
      while (above.chi2 <= target && above.log_mu < log_mu + 6) {
        next = above;
        above = step.At(p, above.log_mu + 1, pred);
      }
      trials = {next, above};
    }
    if (trials.back().chi2 <= target && trials.size() >= 2) {
      next = Smoothest(p, step, trials[trials.size() - 2], trials.back(), target, pred);
    } else if (best + 1 < trials.size() || next.chi2 >= chi2) {
      // Shorter steps towards the best and the models of smaller mu, which went too far for the
      // linearisation.
      for (std::size_t j = best; j < trials.size(); ++j) {
        for (const double f : {0.5, 0.25}) {
          Trial t;
          t.log_mu = trials[j].log_mu;
          t.model = m + f * (trials[j].model - m);
          t.chi2 = Misfit(p, t.model, pred);
          if (t.chi2 < next.chi2) next = t;
          if (t.chi2 < chi2) break;
        }
      }
    }
    const double change = (next.model - m).norm() / std::sqrt(static_cast<double>(nm));
    if (chi2 <= at_target) {
      const double rough = (r * m).squaredNorm(), next_rough = (r * next.model).squaredNorm();
      if (!(next.chi2 <= at_target && next_rough < rough)) break;
      m = next.model;
      chi2 = next.chi2;
      log_mu = next.log_mu;
      if (change < 0.02 || next_rough > 0.98 * rough) {
        ++iter;
        break;
      }
      continue;
    }
    if (next.chi2 >= chi2) break;
    const double before = chi2;
    m = next.model;
    chi2 = next.chi2;
    log_mu = next.log_mu;
    stalled = chi2 > at_target && chi2 > 0.99 * before ? stalled + 1 : 0;
    if (stalled == 3) break;
  }
  Linearise(p, m, wj, wr);
  step.jtj = wj.transpose() * wj;
  step.scale = step.jtj.trace() / static_cast<double>(nm) + 1e-12;
  cov = (step.jtj + std::pow(10.0, log_mu) * step.scale * step.rtr).inverse();
  if (chi2 > at_target) {
    notes.push_back("the smooth model did not reach the target misfit (chi^2/N " +
                    FixedText(chi2 / n, 6) + ")");
  }
  return iter;
}

}  // namespace ss::tem
