// The scalar shift estimate and its bootstrap interval (EstimateShift, and
// EstimateShiftWithReference with a reference's covariance) on cases built from the input's
// bytes. The first byte chooses the case:
// - a known shift: a reference curve, the same curve times a shift factor s with noise of at most
//   eps in log10, and values that are no data (NaN, infinities, 0, negative) put in at some
//   periods. The overlap is the periods with data; an estimate is returned exactly when it holds
//   at least kMinOverlap of them, and then s and both ends of its interval lie within eps (in
//   log10) of the shift put in, low <= s <= high;
// - any doubles, the largest, the smallest and subnormals among them: an estimate returned is
//   finite and above 0 with low <= s <= high, and its overlap counts the periods where both are
//   positive numbers;
// - a reference with a covariance (a common offset and a scatter per period) and periods it
//   does not constrain: the factor is the one EstimateShift gives over the constrained periods,
//   inside its interval; a covariance of the wrong size, or with values that are no numbers, is
//   refused or gives a finite interval.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "correction/static_shift.h"
#include "fuzz_bytes.h"
#include "fuzz_check.h"

namespace {

using ss::fuzz::Bytes;
using ss::fuzz::Check;

// More periods add nothing but time: every resample draws as many.
constexpr unsigned kMaxPeriods = 16;

bool Positive(double v) {
  return std::isfinite(v) && v > 0;
}

// A value that is no datum of a curve.
double NoDatum(Bytes& b) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double values[] = {std::nan(""), kInf, -kInf, 0.0, -0.0, -1.0, -1e300, -5e-324};
  return values[b.Below(sizeof values / sizeof values[0])];
}

// A value of any size: a raw double, or one of the extremes.
double AnyValue(Bytes& b) {
  const double values[] = {std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::denorm_min(),
                           1e300,
                           1e-300,
                           1.0,
                           100.0,
                           std::nan(""),
                           0.0,
                           -1.0};
  const unsigned pick = b.Below(16);
  return pick < sizeof values / sizeof values[0] ? values[pick] : b.Raw();
}

// The properties of every estimate returned.
void CheckEstimate(const ss::ShiftFactor& f, const std::string& what) {
  char values[96];
  std::snprintf(values, sizeof values, " (s %.17g, low %.17g, high %.17g)", f.s, f.low, f.high);
  Check(Positive(f.s) && Positive(f.low) && Positive(f.high),
        what + ": a factor or an end of its interval that is no positive number" + values);
  Check(f.low <= f.s && f.s <= f.high, what + ": the factor outside its interval" + values);
  Check(f.overlap >= ss::kMinOverlap, what + ": an estimate over too few periods");
}

void KnownShift(Bytes& b) {
  const unsigned n = b.Below(kMaxPeriods + 1);
  const double log_s = b.Range(-4, 4);
  const double eps = b.Below(4) == 0 ? 0 : b.Range(0, 0.5);
  std::vector<double> measured(n), reference(n);
  int overlap = 0;
  for (unsigned i = 0; i < n; ++i) {
    const double log_ref = b.Range(-3, 6);
    reference[i] = std::pow(10.0, log_ref);
    measured[i] = std::pow(10.0, log_ref + log_s + b.Range(-eps, eps));
    if (b.Below(8) == 0) {
      (b.Below(2) == 0 ? measured[i] : reference[i]) = NoDatum(b);
    } else {
      ++overlap;
    }
  }
  const std::uint64_t seed = b.Byte();
  ss::ShiftFactor f;
  const auto error = ss::EstimateShift(measured, reference, seed, f);
  Check(f.overlap == overlap, "known shift: the overlap counts " + std::to_string(f.overlap) +
                                  " periods, not the " + std::to_string(overlap) + " with data");
  Check(error.has_value() == (overlap < ss::kMinOverlap),
        "known shift: an estimate refused over enough periods, or made over too few");
  if (error) return;
  CheckEstimate(f, "known shift");
  // Every log10 ratio lies within eps of log_s (but for the rounding of pow and log10), and so
  // do their median and the medians of every resample.
  const double tolerance = eps + 1e-12;
  for (const double v : {f.s, f.low, f.high}) {
    Check(std::fabs(std::log10(v) - log_s) <= tolerance,
          "known shift: 10^" + std::to_string(log_s) + " put in with noise " + std::to_string(eps) +
              ", " + std::to_string(v) + " estimated");
  }
}

void AnyValues(Bytes& b) {
  const unsigned n = b.Below(kMaxPeriods + 1);
  std::vector<double> measured(n), reference(n);
  int overlap = 0;
  for (unsigned i = 0; i < n; ++i) {
    measured[i] = AnyValue(b);
    reference[i] = AnyValue(b);
    overlap += Positive(measured[i]) && Positive(reference[i]) ? 1 : 0;
  }
  ss::ShiftFactor f;
  const auto error = ss::EstimateShift(measured, reference, b.Byte(), f);
  Check(f.overlap == overlap, "any values: the overlap counts " + std::to_string(f.overlap) +
                                  " periods, not the " + std::to_string(overlap) + " with data");
  if (overlap < ss::kMinOverlap) Check(error.has_value(), "any values: too few periods taken");
  if (!error) CheckEstimate(f, "any values");
}

void WithReference(Bytes& b) {
  const unsigned n = b.Below(kMaxPeriods + 1);
  const double log_s = b.Range(-4, 4);
  const double offset = b.Below(2) == 0 ? 0 : b.Range(0, 1);  // sd of a common offset, log10
  std::vector<double> measured(n), reference(n), sd(n);
  std::vector<bool> constrained(n);
  std::vector<double> plain(n);  // measured where constrained, else no datum
  int overlap = 0;
  for (unsigned i = 0; i < n; ++i) {
    const double log_ref = b.Range(-3, 6);
    reference[i] = std::pow(10.0, log_ref);
    measured[i] = std::pow(10.0, log_ref + log_s + b.Range(-0.3, 0.3));
    if (b.Below(8) == 0) measured[i] = NoDatum(b);
    constrained[i] = b.Below(4) != 0;
    sd[i] = b.Range(0, 0.5);
    plain[i] = constrained[i] ? measured[i] : std::nan("");
    overlap += constrained[i] && Positive(measured[i]) ? 1 : 0;
  }
  std::vector<double> cov(static_cast<std::size_t>(n) * n);
  for (unsigned i = 0; i < n; ++i) {
    for (unsigned j = 0; j < n; ++j) {
      cov[i * n + j] = offset * offset + (i == j ? sd[i] * sd[i] : 0);
    }
  }
  const unsigned spoil = b.Below(16);
  if (spoil == 0 && !cov.empty()) {
    cov.pop_back();
  } else if (spoil == 1 && !cov.empty()) {
    cov[b.Below(static_cast<unsigned>(cov.size()))] = AnyValue(b);
  }
  const std::uint64_t seed = b.Byte();
  ss::ShiftFactor f;
  const auto error = ss::EstimateShiftWithReference(measured, reference, cov, constrained, seed, f);
  if (spoil == 0 && n > 0) {
    Check(error.has_value(), "with reference: a covariance of the wrong size taken");
    return;
  }
  if (spoil == 1) {
    if (!error) CheckEstimate(f, "with reference, any covariance");
    return;
  }
  Check(f.overlap == overlap, "with reference: the overlap counts " + std::to_string(f.overlap) +
                                  " periods, not the " + std::to_string(overlap) +
                                  " constrained with data");
  Check(error.has_value() == (overlap < ss::kMinOverlap),
        "with reference: an estimate refused over enough periods, or made over too few");
  if (error) return;
  CheckEstimate(f, "with reference");
  ss::ShiftFactor alone;
  Check(!ss::EstimateShift(plain, reference, seed, alone) && alone.s == f.s,
        "with reference: a factor other than the median over the constrained periods");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes b(data, size);
  switch (b.Below(3)) {
    case 0:
      KnownShift(b);
      break;
    case 1:
      AnyValues(b);
      break;
    default:
      WithReference(b);
      break;
  }
  return 0;
}
