// The digital filter for the Hankel transforms of the TEM forward routine, written by
// tools/make_tem_filters.py (see there how it is designed and how accurate it is).
#pragma once

#include <cmath>
#include <span>

namespace ss {

// int_0^inf f(x) K(x r) dx ~= (1/r) sum_n weight[n] f(b_n / r), b_n = exp(log_first + n log_step),
// for the kernel K of the filter: J1 for kHankelJ1.
struct DigitalFilter {
  double log_first;  // ln b_0
  double log_step;   // ln b_(n+1) - ln b_n
  std::span<const double> weight;
  double Abscissa(std::size_t n) const {
    return std::exp(log_first + static_cast<double>(n) * log_step);
  }
};

extern const DigitalFilter kHankelJ1;

}  // namespace ss
