// The closed forms of the TEM forward routine: the term linear in s of a layered earth against the
// exact TE recursion integrated over wavenumber at a small s, and its derivatives.
#include "forward/tem_closed_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace ss {
namespace {

constexpr double kMu0 = 4e-7 * std::numbers::pi;

// (a/2) int_0^inf lam r_TE(lam, s) J1(lam a) dlam for real s > 0, with r_TE from the admittance
// carried up from the basement, by Simpson's rule in ln lam (the integrand is smooth there and
// falls as lam^2 below 1/a and as exp(-lam a)-like oscillations above 200/a are negligible next to
// the s^(3/2) correction).
double SecondaryHz(double a, const std::vector<double>& sigma, const std::vector<double>& thick,
                   double s) {
  auto integrand = [&](double lam) {
    const std::size_t n = sigma.size();
    double up = std::sqrt(lam * lam + s * kMu0 * sigma[n - 1]);
    for (std::size_t i = n - 1; i-- > 0;) {
      const double u = std::sqrt(lam * lam + s * kMu0 * sigma[i]);
      const double t = std::tanh(u * thick[i]);
      up = u * (up + u * t) / (u + up * t);
    }
    return lam * (lam - up) / (lam + up) * std::cyl_bessel_j(1.0, lam * a);
  };
  const double lo = std::log(1e-6 / a), hi = std::log(400 / a);
  const int steps = 40000;
  const double h = (hi - lo) / steps;
  double sum = 0;
  for (int i = 0; i <= steps; ++i) {
    const double x = lo + i * h, lam = std::exp(x);
    const double w = i == 0 || i == steps ? 1 : (i % 2 == 1 ? 4 : 2);
    sum += w * integrand(lam) * lam;
  }
  return a / 2 * sum * h / 3;
}

TEST(TemClosedForm, LinearTermIsTheFirstOrderOfTheExactResponse) {
  struct Case {
    std::vector<double> rho, thick;
  };
  const Case cases[] = {
      {{100}, {}},
      {{10, 1000}, {30}},
      {{300, 3, 300}, {100, 40}},
      {{1, 100, 10, 500}, {5, 200, 50}},
  };
  const double s =
      1e-4;  // 1/s: x = a sqrt(s mu0 sigma) at most 1e-3, the s^(3/2) term 6e-4 of F1 s
  for (const Case& c : cases) {
    std::vector<double> sigma;
    for (double r : c.rho) sigma.push_back(1 / r);
    for (double a : {25.0, 100.0}) {
      const double f1 = CircleLinearTerm(a, sigma, c.thick, nullptr, nullptr);
      const double exact = SecondaryHz(a, sigma, c.thick, s) / s;
      EXPECT_NEAR(f1 / exact, 1, 2e-3) << c.rho.size() << " layers, " << a << " m";
    }
  }
  // A half-space: the x^2 term of Ward and Hohmann's closed form in the Laplace domain.
  std::complex<double> sec, d_sec;
  CircleHalfSpaceLaplace(50, 0.01, 1e-7, sec, d_sec);
  EXPECT_NEAR(CircleLinearTerm(50, {0.01}, {}, nullptr, nullptr) * 1e-7 / sec.real(), 1, 1e-5);
}

TEST(TemClosedForm, LinearTermDerivativesMatchFiniteDifferences) {
  const std::vector<double> sigma = {0.02, 0.3, 0.001, 0.05}, thick = {20, 60, 150};
  std::vector<double> d_rho(4), d_thick(3);
  CircleLinearTerm(70, sigma, thick, d_rho.data(), d_thick.data());
  const double step = 1e-5;
  for (std::size_t j = 0; j < 7; ++j) {
    std::vector<double> su = sigma, sd = sigma, tu = thick, td = thick;
    if (j < 4) {
      su[j] *= std::exp(-step);  // rho up is sigma down
      sd[j] *= std::exp(step);
    } else {
      tu[j - 4] *= std::exp(step);
      td[j - 4] *= std::exp(-step);
    }
    const double fd = (CircleLinearTerm(70, su, tu, nullptr, nullptr) -
                       CircleLinearTerm(70, sd, td, nullptr, nullptr)) /
                      (2 * step);
    const double analytic = j < 4 ? d_rho[j] : d_thick[j - 4];
    EXPECT_NEAR(analytic, fd, 1e-6 * std::abs(fd) + 1e-18) << "parameter " << j;
  }
}

}  // namespace
}  // namespace ss
