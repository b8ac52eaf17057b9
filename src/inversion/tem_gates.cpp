// The gates of a TEM inversion and the noise of a sounding without errors.
#include "inversion/tem_gates.h"

#include <algorithm>
#include <cmath>

namespace ss {

namespace {

// -2 ln(likelihood) of the departures d (up to a constant) for relative noise f and absolute
// noise a.
double Deviance(const std::vector<double>& d, const std::vector<double>& w,
                const std::vector<double>& value, double f, double a) {
  double sum = 0;
  for (std::size_t i = 0; i < d.size(); ++i) {
    auto e2 = [&](std::size_t j) {
      const double r = a / value[j];
      return f * f + r * r;
    };
    const double var = e2(i + 1) + w[i] * w[i] * e2(i) + (1 - w[i]) * (1 - w[i]) * e2(i + 2);
    sum += std::log(var) + d[i] * d[i] / var;
  }
  return sum;
}

}  // namespace

TemNoise EstimateTemNoise(const std::vector<double>& time, const std::vector<double>& value) {
  TemNoise best;
  if (value.size() < 5) return best;
  std::vector<double> d, w;
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    const double l0 = std::log(time[i - 1]), l1 = std::log(time[i]), l2 = std::log(time[i + 1]);
    const double wi = (l2 - l1) / (l2 - l0);
    w.push_back(wi);
    d.push_back(std::log(value[i]) -
                (wi * std::log(value[i - 1]) + (1 - wi) * std::log(value[i + 1])));
  }
  // A grid in ln f (1e-3 to 0.5) and ln a (1e-4 of the least value to the largest), then a finer
  // one about the best point.
  const auto [least, largest] = std::minmax_element(value.begin(), value.end());
  double lf_best = 0, la_best = 0, dev_best = INFINITY;
  auto search = [&](double lf0, double lf1, double la0, double la1, double step) {
    for (double lf = lf0; lf <= lf1; lf += step) {
      for (double la = la0; la <= la1; la += step) {
        const double dev = Deviance(d, w, value, std::exp(lf), std::exp(la));
        if (dev < dev_best) dev_best = dev, lf_best = lf, la_best = la;
      }
    }
  };
  const double lf_lo = std::log(1e-3), lf_hi = std::log(0.5);
  const double la_lo = std::log(1e-4 * *least), la_hi = std::log(*largest);
  search(lf_lo, lf_hi, la_lo, la_hi, 0.2);
  search(std::max(lf_best - 0.2, lf_lo), std::min(lf_best + 0.2, lf_hi),
         std::max(la_best - 0.2, la_lo), std::min(la_best + 0.2, la_hi), 0.02);
  best.relative = std::exp(lf_best);
  best.absolute = la_best <= la_lo + 0.2 ? 0.0 : std::exp(la_best);
  return best;
}

TemGates SelectTemGates(const TemSounding& sounding, double earliest_ramp_fraction,
                        double error_floor) {
  TemGates g;
  // A negative gate is noise: its magnitude is the noise level of the sounding.
  double negative = 0;
  for (double v : sounding.dbdt) {
    if (v <= 0 && std::isfinite(v)) negative = std::max(negative, -v);
  }
  std::size_t early = 0;
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < sounding.time.size(); ++i) {
    const double v = sounding.dbdt[i];
    if (sounding.time[i] < earliest_ramp_fraction * sounding.setup.ramp) {
      ++early;
      continue;
    }
    if (!(v > 0) || !std::isfinite(v)) {
      g.notes.push_back("gates " + std::to_string(i + 1) + " to " +
                        std::to_string(sounding.time.size()) + " left out: gate " +
                        std::to_string(i + 1) + " is not positive");
      break;
    }
    candidates.push_back(i);
  }
  if (early > 0) {
    g.notes.insert(g.notes.begin(), std::to_string(early) + " gates earlier than " +
                                        std::to_string(earliest_ramp_fraction) +
                                        " of the ramp left out");
  }
  const bool estimated = sounding.error.empty();
  if (estimated) {
    std::vector<double> t, v;
    for (std::size_t i : candidates) t.push_back(sounding.time[i]), v.push_back(sounding.dbdt[i]);
    g.noise = EstimateTemNoise(t, v);
  }
  for (std::size_t i : candidates) {
    const double v = sounding.dbdt[i];
    double e = estimated ? g.noise.relative : sounding.error[i] / v;
    if (!estimated && e > 0.5) {
      g.notes.push_back("gate " + std::to_string(i + 1) +
                        " left out: its error is above half its value");
      continue;
    }
    e = std::hypot(std::max(e, error_floor), std::max(g.noise.absolute, negative) / v);
    if (e > 0.5) {
      g.notes.push_back(
          "gate " + std::to_string(i + 1) + " left out: below the noise (" +
          (g.noise.absolute > negative ? "of the scatter of the gates" : "of the negative gates") +
          ")");
      continue;
    }
    g.index.push_back(i);
    g.time.push_back(sounding.time[i]);
    g.value.push_back(v);
    g.rel.push_back(e);
  }
  return g;
}

}  // namespace ss
