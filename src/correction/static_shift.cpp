// Scalar shift factors, misfits and conditioning.
#include "correction/static_shift.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "core/number_text.h"

namespace ss {

namespace {

// Taken by value because nth_element reorders it. For an even count, the lower middle is the
// largest of the front half: {4, 1, 3, 2} gives upper 3, then 2, so 2.5. v must not be empty; the
// kMinOverlap checks ensure that.
double Median(std::vector<double> v) {
  const std::size_t n = v.size();
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n / 2), v.end());
  const double upper = v[n / 2];
  if (n % 2 == 1) return upper;
  return (upper + *std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n / 2))) / 2;
}

// The value at fraction q of sorted values (linear between neighbours, and never outside them:
// equal neighbours give their value exactly, so that the interval of a factor whose every
// resample gives it is that factor and not an ulp beside it).
double Quantile(const std::vector<double>& sorted, double q) {
  // With 2000 medians and q = 0.025, at is 49.975, so the result lies 0.975 of the way from
  // element 49 to element 50. An empty vector would wrap size() - 1.
  const double at = q * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(at));
  // At q = 1 there is no next element, so the last one serves as both neighbours.
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  const double w = at - static_cast<double>(below);
  const double a = sorted[below], b = sorted[above];
  return std::clamp(a + w * (b - a), a, b);
}

bool Positive(double v) {
  return std::isfinite(v) && v > 0;
}

// log10(measured / reference) of two positive numbers, also where the ratio lies beyond the range
// of doubles (1e300 / 1e-300).
double LogRatio(double measured, double reference) {
  const double ratio = measured / reference;
  // An overflow to infinity or an underflow to 0 fails Positive; the difference of the logarithms
  // then still gives a finite value, 600 for the case above.
  return Positive(ratio) ? std::log10(ratio) : std::log10(measured) - std::log10(reference);
}

// The factor and its interval from the log10 ratios d and the sorted medians of their resamples,
// or the message refusing a factor that is no positive number (a median of log10 ratios beyond
// about +-308).
std::optional<std::string> FactorOf(const std::vector<double>& d,
                                    const std::vector<double>& sorted_medians, ShiftFactor& out) {
  // The factor comes from the ratios themselves and only the interval from the resamples, so s
  // need not lie midway between low and high.
  const double median = Median(d), low = Quantile(sorted_medians, 0.025),
               high = Quantile(sorted_medians, 0.975);
  const double s = std::pow(10.0, median);
  // 10^309 becomes infinity and 10^-400 becomes 0; both are refused before out is touched, leaving
  // there only what the caller had set. The message gives the exponent because the power itself
  // cannot be represented.
  if (!Positive(s) || !Positive(std::pow(10.0, low)) || !Positive(std::pow(10.0, high))) {
    const std::string text = GeneralText(std::isfinite(median) ? median : high, 4);
    return " the factor (10^" + text + ") or its interval lies beyond the range of " +
           "numbers: the sounding and the reference differ by too much to be a static shift";
  }
  out.s = s;
  out.low = std::pow(10.0, low);
  out.high = std::pow(10.0, high);
  return std::nullopt;
}

}  // namespace

std::vector<double> InterpolateReference(const std::vector<double>& ref_period,
                                         const std::vector<double>& ref_rho,
                                         const std::vector<double>& periods) {
  std::vector<double> out(periods.size(), std::nan(""));
  if (ref_period.empty()) return out;
  for (std::size_t i = 0; i < periods.size(); ++i) {
    const double t = periods[i];
    // Besides preventing extrapolation, this keeps lower_bound from returning the end, so hi is a
    // valid index.
    if (!Positive(t) || t < ref_period.front() || t > ref_period.back()) continue;
    const auto hi = static_cast<std::size_t>(
        std::lower_bound(ref_period.begin(), ref_period.end(), t) - ref_period.begin());
    // A period found in the table gives its rho exactly, without a round trip through logarithms.
    // Testing hi == 0 keeps hi - 1 from wrapping.
    if (ref_period[hi] == t || hi == 0) {
      out[i] = ref_rho[hi];
      continue;
    }
    const std::size_t lo = hi - 1;
    const double x0 = std::log10(ref_period[lo]), x1 = std::log10(ref_period[hi]);
    const double y0 = std::log10(ref_rho[lo]), y1 = std::log10(ref_rho[hi]);
    // With periods 1 and 100, rho 10 and 1000 and t = 10, w is 0.5 and the result is 10^2 = 100.
    // Two periods so close that their logarithms coincide would otherwise divide by zero.
    const double w = x1 == x0 ? 0 : (std::log10(t) - x0) / (x1 - x0);
    out[i] = std::pow(10.0, y0 + w * (y1 - y0));
  }
  return out;
}

// Values are paired by index, and the shorter vector sets the end. Ratios of 2, 4 and 60 give a
// factor of 4: the median keeps one outlying period from pulling it.
std::optional<std::string> EstimateShift(const std::vector<double>& measured,
                                         const std::vector<double>& reference, std::uint64_t seed,
                                         ShiftFactor& out) {
  // Clears results of an earlier call, so a failure leaves the factor and interval at 0.
  out = ShiftFactor{};
  std::vector<double> d;
  for (std::size_t i = 0; i < measured.size() && i < reference.size(); ++i) {
    if (Positive(measured[i]) && Positive(reference[i])) {
      d.push_back(LogRatio(measured[i], reference[i]));
    }
  }
  out.overlap = static_cast<int>(d.size());
  // Returning here also protects what follows: with no ratios, d.size() - 1 would wrap and Median
  // would read past the end.
  if (out.overlap < kMinOverlap) {
    return "only " + std::to_string(out.overlap) + " of the sounding's periods lie within the " +
           "reference's range (" + std::to_string(kMinOverlap) + " are needed)";
  }
  std::mt19937_64 generator(seed);
  std::uniform_int_distribution<std::size_t> pick(0, d.size() - 1);
  std::vector<double> medians(kBootstrapResamples), sample(d.size());
  for (double& m : medians) {
    for (double& x : sample) x = d[pick(generator)];
    m = Median(sample);
  }
  // Quantile reads by position and needs ascending order.
  std::sort(medians.begin(), medians.end());
  return FactorOf(d, medians, out);
}

// Both modes are pooled with equal weight per value, and no mean is removed, so a uniform shift
// counts in full. One value off by a factor of 10 and one exact give sqrt(1/2), about 0.71.
double Misfit(const std::vector<double>& rho_xy, const std::vector<double>& rho_yx,
              const std::vector<double>& reference) {
  double sum = 0;
  int n = 0;
  for (const auto* rho : {&rho_xy, &rho_yx}) {
    for (std::size_t i = 0; i < rho->size() && i < reference.size(); ++i) {
      if (!Positive((*rho)[i]) || !Positive(reference[i])) continue;
      const double r = std::log10((*rho)[i] / reference[i]);
      sum += r * r;
      ++n;
    }
  }
  return n == 0 ? std::nan("") : std::sqrt(sum / n);
}

bool IllConditioned(const std::array<complex, kComponents>& z, double* ratio) {
  const complex det = ComplexSub(ComplexMul(z[0], z[3]), ComplexMul(z[1], z[2]));
  const extended off = ComplexAbs(ComplexMul(z[1], z[2]));
  if (ratio != nullptr) *ratio = static_cast<double>(ComplexAbs(det) / off);
  // The negated comparison makes a NaN determinant count as ill-conditioned. The test for off == 0
  // is needed because 0 >= 0 would otherwise pass a zero tensor.
  return !(ComplexAbs(det) >= kIllConditioned * off) || off == 0;
}

std::optional<std::string> EstimateShiftWithReference(const std::vector<double>& measured,
                                                      const std::vector<double>& reference,
                                                      const std::vector<double>& reference_cov,
                                                      const std::vector<bool>& constrained,
                                                      std::uint64_t seed, ShiftFactor& out) {
  out = ShiftFactor{};
  const std::size_t n = reference.size();
  if (measured.size() != n || constrained.size() != n || reference_cov.size() != n * n) {
    return std::string("the sounding, the reference and its covariance differ in size");
  }
  // Maps the compact index of d to the row in the full vectors, so that the matching covariance
  // entries can be picked out: with n = 5 and used = {1, 2, 4}, the pair (2, 0) reads entry 4 * 5
  // + 1 = 21.
  std::vector<std::size_t> used;
  std::vector<double> d;
  for (std::size_t i = 0; i < n; ++i) {
    if (constrained[i] && Positive(measured[i]) && Positive(reference[i])) {
      used.push_back(i);
      d.push_back(LogRatio(measured[i], reference[i]));
    }
  }
  const std::size_t m = used.size();
  out.overlap = static_cast<int>(m);
  if (out.overlap < kMinOverlap) {
    return "only " + std::to_string(out.overlap) + " of the sounding's periods lie where the " +
           "reference is constrained (" + std::to_string(kMinOverlap) + " are needed)";
  }
  // Cholesky factor of the reference's covariance over the periods used (a little added to the
  // diagonal keeps it positive definite: the covariance of a smooth model is nearly singular).
  std::vector<double> l(m * m, 0.0);
  double trace = 0;
  for (std::size_t i = 0; i < m; ++i) trace += reference_cov[used[i] * n + used[i]];
  // Scaled to the mean variance, so it stays negligible: variances of 0.01 get 1e-11. The 1e-300
  // keeps the diagonal above zero when the covariance is all zeros.
  const double jitter = 1e-9 * (trace / static_cast<double>(m)) + 1e-300;
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j <= i; ++j) {
      double v = reference_cov[used[i] * n + used[j]] + (i == j ? jitter : 0.0);
      for (std::size_t k = 0; k < j; ++k) v -= l[i * m + k] * l[j * m + k];
      // Rounding can leave a pivot slightly negative; it is then set to 0, and the entries below
      // it become 0 instead of dividing by zero.
      l[i * m + j] =
          i == j ? std::sqrt(std::max(v, 0.0)) : (l[j * m + j] > 0 ? v / l[j * m + j] : 0.0);
    }
  }
  std::mt19937_64 generator(seed);
  std::uniform_int_distribution<std::size_t> pick(0, m - 1);
  std::normal_distribution<double> normal(0, 1);
  std::vector<double> medians(kBootstrapResamples), sample(m), z(m), e(m);
  for (double& med : medians) {
    // One error curve per resample: independent normals multiplied by the Cholesky factor take on
    // the reference's covariance. An error common to all periods thus moves the whole median and
    // does not average out. The order of draws, normals before picks, is part of what a seed
    // reproduces.
    for (double& x : z) x = normal(generator);
    for (std::size_t i = 0; i < m; ++i) {
      double v = 0;
      for (std::size_t k = 0; k <= i; ++k) v += l[i * m + k] * z[k];
      e[i] = v;
    }
    for (double& x : sample) {
      const std::size_t i = pick(generator);
      // The same i indexes both, so a period drawn twice carries the same reference error twice.
      x = d[i] - e[i];
    }
    med = Median(sample);
  }
  std::sort(medians.begin(), medians.end());
  // d is passed without the error draws: the reference's uncertainty affects the interval, not the
  // factor.
  return FactorOf(d, medians, out);
}

}  // namespace ss
