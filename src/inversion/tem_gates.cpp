// The gates of a TEM inversion and the noise of a sounding without errors.
#include "inversion/tem_gates.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/number_text.h"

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

// "gate 3", "gates 3, 5 and 9", "gates 3 to 9 and 12" (1-based) of 0-based indices in order.
std::string GateList(const std::vector<std::size_t>& index) {
  std::vector<std::string> runs;
  for (std::size_t k = 0; k < index.size();) {
    std::size_t end = k;
    while (end + 1 < index.size() && index[end + 1] == index[end] + 1) ++end;
    const std::string first = std::to_string(index[k] + 1);
    if (end >= k + 2) {
      runs.push_back(first + " to " + std::to_string(index[end] + 1));
      k = end + 1;
    } else {
      runs.push_back(first);
      ++k;
    }
  }
  std::string text = index.size() == 1 ? "gate " : "gates ";
  for (std::size_t r = 0; r < runs.size(); ++r) {
    text += (r == 0 ? "" : r + 1 == runs.size() ? " and " : ", ") + runs[r];
  }
  return text;
}

}  // namespace

TemNoise EstimateTemNoise(const std::vector<double>& time, const std::vector<double>& value) {
  TemNoise best;
  if (value.size() < 5) return best;
  std::vector<double> d, w;
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    const double l0 = std::log(time[i - 1]), l1 = std::log(time[i]), l2 = std::log(time[i + 1]);
    // Times a rounding apart have one logarithm: the middle one is taken half way.
    const double wi = l2 > l0 ? (l2 - l1) / (l2 - l0) : 0.5;
    w.push_back(wi);
    d.push_back(std::log(value[i]) -
                (wi * std::log(value[i - 1]) + (1 - wi) * std::log(value[i + 1])));
  }
  // A grid in ln f (1e-3 to 0.5) and ln a (1e-4 of the least value to the largest), then a finer
  // one about the best point. The bounds are taken in logarithms, which are finite for any
  // positive value (1e-4 of a subnormal value is 0); over a span of ln a wider than any transient
  // has, the grid's steps widen so that it keeps its count of points.
  const auto [least, largest] = std::minmax_element(value.begin(), value.end());
  const double lf_lo = std::log(1e-3), lf_hi = std::log(0.5);
  const double la_lo = std::log(*least) + std::log(1e-4), la_hi = std::log(*largest);
  if (!std::isfinite(la_lo) || !std::isfinite(la_hi)) return best;
  constexpr double kStep = 0.2, kMaxSteps = 400;
  const double step = std::max(kStep, (la_hi - la_lo) / kMaxSteps);
  double lf_best = 0, la_best = 0, dev_best = INFINITY;
  auto search = [&](double lf0, double lf1, double la0, double la1, double lf_step,
                    double la_step) {
    for (double lf = lf0; lf <= lf1; lf += lf_step) {
      for (double la = la0; la <= la1; la += la_step) {
        const double dev = Deviance(d, w, value, std::exp(lf), std::exp(la));
        if (dev < dev_best) dev_best = dev, lf_best = lf, la_best = la;
      }
    }
  };
  search(lf_lo, lf_hi, la_lo, la_hi, kStep, step);
  if (!std::isfinite(dev_best)) return best;
  search(std::max(lf_best - kStep, lf_lo), std::min(lf_best + kStep, lf_hi),
         std::max(la_best - step, la_lo), std::min(la_best + step, la_hi), kStep / 10, step / 10);
  best.relative = std::exp(lf_best);
  best.absolute = la_best <= la_lo + step ? 0.0 : std::exp(la_best);
  return best;
}

TemGates SelectTemGates(const TemSounding& sounding, double earliest_ramp_fraction,
                        double error_floor) {
  TemGates g;
  // A negative gate is noise: its magnitude is the noise level of the sounding.
  double negative = 0;
  std::size_t negatives = 0, positives = 0;
  for (double v : sounding.dbdt) {
    if (v <= 0 && std::isfinite(v)) negative = std::max(negative, -v);
    negatives += v < 0 ? 1 : 0;
    positives += v > 0 ? 1 : 0;
  }
  const std::size_t n = sounding.time.size();
  std::vector<std::size_t> early, candidates;
  std::optional<std::size_t> sunk;  // the first gate that is not positive
  for (std::size_t i = 0; i < n; ++i) {
    const double v = sounding.dbdt[i];
    if (sounding.time[i] < earliest_ramp_fraction * sounding.setup.ramp) {
      early.push_back(i);
      continue;
    }
    if (!(v > 0) || !std::isfinite(v)) {
      sunk = i;
      break;
    }
    candidates.push_back(i);
  }
  if (!early.empty()) {
    g.notes.push_back(GateList(early) + " left out: earlier than " +
                      GeneralText(earliest_ramp_fraction, 3) + " of the ramp (" +
                      GeneralText(sounding.setup.ramp, 6) + " s)" +
                      (early.size() + 4 > n ? "; is the ramp in s?" : ""));
  }
  if (sunk) {
    std::vector<std::size_t> rest;
    for (std::size_t i = *sunk; i < n; ++i) rest.push_back(i);
    g.notes.push_back(GateList(rest) + " left out: " +
                      (rest.size() == 1 ? "it" : "gate " + std::to_string(*sunk + 1)) +
                      " is not positive");
  }
  if (negatives > positives) {
    g.notes.push_back(std::to_string(negatives) + " of the " + std::to_string(n) +
                      " values are negative: they are read as -dBz/dt, positive while the field "
                      "decays (a file of dB/dt has the other sign)");
  }
  const bool estimated = sounding.error.empty();
  if (estimated) {
    std::vector<double> t, v;
    for (std::size_t i : candidates) t.push_back(sounding.time[i]), v.push_back(sounding.dbdt[i]);
    g.noise = EstimateTemNoise(t, v);
  }
  std::vector<std::size_t> uncertain, sunk_in_noise;
  for (std::size_t i : candidates) {
    const double v = sounding.dbdt[i];
    double e = estimated ? g.noise.relative : sounding.error[i] / v;
    if (!estimated && !(e <= 0.5)) {
      uncertain.push_back(i);
      continue;
    }
    e = std::hypot(std::max(e, error_floor), std::max(g.noise.absolute, negative) / v);
    if (!(e <= 0.5)) {
      sunk_in_noise.push_back(i);
      continue;
    }
    g.index.push_back(i);
    g.time.push_back(sounding.time[i]);
    g.value.push_back(v);
    g.rel.push_back(e);
  }
  if (!uncertain.empty()) {
    g.notes.push_back(GateList(uncertain) + " left out: the error is above half the value");
  }
  if (!sunk_in_noise.empty()) {
    g.notes.push_back(
        GateList(sunk_in_noise) + " left out: below the noise (" +
        (g.noise.absolute > negative ? "of the scatter of the gates" : "of the negative gates") +
        ")");
  }
  return g;
}

}  // namespace ss
