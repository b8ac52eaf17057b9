// The TEM forward routine against the closed form of the half-space (computed through the Hankel
// filter and the inverse Laplace transform), an independent route for layered earths
// (tests/data/tem_reference.txt), the ramp as the mean of the step response, the square loop as
// the sum over its sides, and its derivatives against finite differences.
#include "forward/tem_forward.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "forward/tem_filters.h"

namespace ss {
namespace {

constexpr long double kPiL = std::numbers::pi_v<long double>;
constexpr long double kMu0L = 4e-7L * kPiL;

std::vector<double> LogTimes(double from, double to, int per_decade) {
  std::vector<double> t;
  const int n = static_cast<int>(std::lround(std::log10(to / from) * per_decade));
  for (int i = 0; i <= n; ++i)
    t.push_back(from * std::pow(10.0, static_cast<double>(i) / per_decade));
  return t;
}

TemForward Prepared(LoopShape shape, double size, double ramp, const std::vector<double>& times) {
  TemSetup setup;
  setup.shape = shape;
  setup.size = size;
  setup.ramp = ramp;
  TemForward f;
  const auto error = TemForward::Prepare(setup, times, f);
  EXPECT_FALSE(error) << *error;
  return f;
}

// Ward and Hohmann (1988), eqs. 4.97-4.98, written directly in long double: -dBz/dt and Bz per
// ampere at the centre of a circular loop of radius a on a half-space, t after a step-off.
void WardHohmann(long double a, long double rho, long double t, double& dbdt, double& bz) {
  const long double sigma = 1 / rho, x = a * std::sqrt(kMu0L * sigma / (4 * t));
  const long double e = std::exp(-x * x), erf = std::erf(x), sp = std::sqrt(kPiL);
  const long double hz = (3 / (sp * x) * e + (1 - 1.5L / (x * x)) * erf) / (2 * a);
  const long double dhz =
      -(3 * erf - 2 / sp * x * (3 + 2 * x * x) * e) / (kMu0L * sigma * a * a * a);
  dbdt = static_cast<double>(-kMu0L * dhz);
  bz = static_cast<double>(kMu0L * hz);
}

// The half-space through the general route: F(s) as the closed form of another half-space (1.5
// times more or less resistive) plus the difference of the two through the Hankel filter, then
// the inverse Laplace transform of that difference, against the closed form in time. Where the
// loop is tiny against the diffusion depth (a 25 m loop over 1000 ohm.m after 30 ms), Bz was 1.3%
// off while the Hankel sums began at a fixed 1e-3 / r, above |k| there; the term linear in s,
// most of what is transformed there, left 6e-5 before it was taken out.
TEST(TemForward, HalfSpaceThroughTheFiltersMatchesTheClosedForm) {
  const std::vector<double> times = LogTimes(1e-6, 1e-1, 10);
  for (double radius : {25.0, 100.0}) {
    const TemForward f = Prepared(LoopShape::kCircle, radius, 0, times);
    for (double rho : {1.0, 10.0, 100.0, 1000.0}) {
      double worst = 0;
      for (double other : {rho / 1.5, rho * 1.5}) {
        std::vector<double> dbdt, bz;
        f.Response({{rho}, {}}, &dbdt, &bz, other);
        for (std::size_t i = 0; i < times.size(); ++i) {
          double exact_dbdt = 0, exact_bz = 0;
          WardHohmann(radius, rho, times[i], exact_dbdt, exact_bz);
          worst =
              std::max({worst, std::abs(dbdt[i] / exact_dbdt - 1), std::abs(bz[i] / exact_bz - 1)});
        }
      }
      EXPECT_LT(worst, 1e-4) << radius << " m, " << rho << " ohm.m";
      RecordProperty("halfspace_" + std::to_string(static_cast<int>(radius)) + "m_" +
                         std::to_string(static_cast<int>(rho)) + "ohmm",
                     std::to_string(worst));
    }
  }
}

// The Hankel filter on transform pairs known in closed form, over the ranges the routine uses it.
TEST(TemForward, HankelFilterReproducesKnownTransforms) {
  double worst_j1 = 0;
  for (double r = 0.01; r <= 100; r *= 1.5) {
    double a = 0, b = 0;
    for (std::size_t k = 0; k < kHankelJ1.weight.size(); ++k) {
      const double lam = kHankelJ1.Abscissa(k) / r;
      a += kHankelJ1.weight[k] * std::exp(-lam);
      b += kHankelJ1.weight[k] * lam * std::exp(-lam);
    }
    const double q = std::sqrt(1 + r * r);
    worst_j1 = std::max({worst_j1, std::abs(a / r / ((q - 1) / (r * q)) - 1),
                         std::abs(b / r / (r / (q * q * q)) - 1)});
  }
  EXPECT_LT(worst_j1, 2e-6);
}

struct ReferenceEarth {
  TemEarth earth;
  std::string name;
  std::vector<double> t, dbdt, bz;
};

std::vector<ReferenceEarth> ReadReference() {
  std::ifstream in(std::string(STATICSHIFT_SOURCE_DIR) + "/tests/data/tem_reference.txt");
  std::vector<ReferenceEarth> earths;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    if (line.rfind("earth", 0) == 0) {
      ReferenceEarth e;
      std::string word;
      words >> word;
      bool thick = false;
      while (words >> word && word != "#") {
        if (word == "/") {
          thick = true;
          continue;
        }
        (thick ? e.earth.thickness : e.earth.rho).push_back(std::stod(word));
      }
      std::getline(words, e.name);
      earths.push_back(e);
      continue;
    }
    double t = 0, d = 0, b = 0;
    words >> t >> d >> b;
    earths.back().t.push_back(t);
    earths.back().dbdt.push_back(d);
    earths.back().bz.push_back(b);
  }
  return earths;
}

// Two-layer earths with conductive and resistive basements and covers, and a conductor between
// two resistive layers, at every gate from 1 us to 0.1 s.
TEST(TemForward, LayeredEarthsMatchAnIndependentRoute) {
  const auto earths = ReadReference();
  ASSERT_EQ(earths.size(), 5U);
  for (const auto& e : earths) {
    const TemForward f = Prepared(LoopShape::kCircle, 50, 0, e.t);
    std::vector<double> dbdt, bz;
    f.Response(e.earth, &dbdt, &bz);
    double worst_dbdt = 0, worst_bz = 0;
    for (std::size_t i = 0; i < e.t.size(); ++i) {
      worst_dbdt = std::max(worst_dbdt, std::abs(dbdt[i] / e.dbdt[i] - 1));
      worst_bz = std::max(worst_bz, std::abs(bz[i] / e.bz[i] - 1));
    }
    EXPECT_LT(worst_dbdt, 5e-4) << e.name;
    EXPECT_LT(worst_bz, 5e-4) << e.name;
    RecordProperty("layered" + e.name, std::to_string(worst_dbdt) + " " + std::to_string(worst_bz));
  }
}

// A linear ramp of length tau: the response at t is the mean of the step response over
// [t, t + tau], so -dBz/dt = (Bz_step(t) - Bz_step(t + tau)) / tau.
TEST(TemForward, RampIsTheMeanOfTheStepResponse) {
  const TemEarth earth{{100, 10, 300}, {40, 60}};
  const double ramp = 450e-6;
  const std::vector<double> times = LogTimes(1e-5, 1e-2, 8);
  std::vector<double> shifted = times;
  for (double& t : shifted) t += ramp;
  for (LoopShape shape : {LoopShape::kCircle, LoopShape::kSquare}) {
    std::vector<double> dbdt, bz_step, bz_late;
    Prepared(shape, 100, ramp, times).Response(earth, &dbdt, nullptr);
    Prepared(shape, 100, 0, times).Response(earth, nullptr, &bz_step);
    Prepared(shape, 100, 0, shifted).Response(earth, nullptr, &bz_late);
    for (std::size_t i = 0; i < times.size(); ++i) {
      if (times[i] > 10 * ramp) break;  // beyond, the difference of two close values loses digits
      const double expected = (bz_step[i] - bz_late[i]) / ramp;
      EXPECT_NEAR(dbdt[i] / expected, 1, 2e-3) << times[i];
    }
  }
}

// The square loop's field at the centre is the sum over its sides; by Green's theorem, with
// Hz_circle(r) the field of a circular loop of radius r, it is
// (2/pi) int_0^s (s/r) (2/r) Hz_circle(r) dy with r = sqrt(s^2 + y^2), s the half side.
TEST(TemForward, SquareLoopIsTheSumOverItsSides) {
  const std::vector<double> times = LogTimes(1e-5, 1e-2, 4);
  const double side = 100, s = side / 2;
  const int points = 40;
  for (const TemEarth& earth : {TemEarth{{100}, {}}, TemEarth{{30, 3, 300}, {20, 80}}}) {
    std::vector<double> square;
    Prepared(LoopShape::kSquare, side, 0, times).Response(earth, &square, nullptr);
    std::vector<double> sum(times.size(), 0.0);
    for (int i = 0; i < points; ++i) {  // the integrand is smooth: 40 midpoints suffice
      const double y = s * (i + 0.5) / points;
      const double r = std::hypot(s, y);
      std::vector<double> ring;
      Prepared(LoopShape::kCircle, r, 0, times).Response(earth, &ring, nullptr);
      for (std::size_t k = 0; k < times.size(); ++k) {
        sum[k] += 2 / std::numbers::pi * (s / r) * (2 / r) * ring[k] * s / points;
      }
    }
    std::vector<double> equal_area;
    Prepared(LoopShape::kCircle, side / std::sqrt(std::numbers::pi), 0, times)
        .Response(earth, &equal_area, nullptr);
    double worst_area = 0;
    for (std::size_t k = 0; k < times.size(); ++k) {
      EXPECT_NEAR(square[k] / sum[k], 1, 2e-3) << times[k];
      worst_area = std::max(worst_area, std::abs(equal_area[k] / square[k] - 1));
    }
    RecordProperty("equal_area_circle_" + std::to_string(earth.rho.size()),
                   std::to_string(worst_area));
  }
}

TEST(TemForward, DerivativesMatchFiniteDifferences) {
  const TemEarth earth{{50, 5, 200, 20}, {30, 50, 200}};
  const std::vector<double> times = LogTimes(1e-5, 1e-2, 6);
  for (LoopShape shape : {LoopShape::kCircle, LoopShape::kSquare}) {
    const TemForward f = Prepared(shape, 100, 1e-4, times);
    std::vector<double> dbdt, jac;
    f.Jacobian(earth, true, dbdt, jac);
    const std::size_t columns = 2 * earth.rho.size() - 1;
    ASSERT_EQ(jac.size(), times.size() * columns);
    for (std::size_t c = 0; c < columns; ++c) {
      const double step = 1e-4;
      TemEarth up = earth, down = earth;
      double& vu = c < earth.rho.size() ? up.rho[c] : up.thickness[c - earth.rho.size()];
      double& vd = c < earth.rho.size() ? down.rho[c] : down.thickness[c - earth.rho.size()];
      vu *= std::exp(step);
      vd *= std::exp(-step);
      std::vector<double> du, dd;
      f.Response(up, &du, nullptr);
      f.Response(down, &dd, nullptr);
      for (std::size_t i = 0; i < times.size(); ++i) {
        const double fd = (du[i] - dd[i]) / (2 * step);
        EXPECT_NEAR(jac[i * columns + c], fd, 1e-5 * std::abs(dbdt[i]) + 1e-4 * std::abs(fd))
            << "column " << c << " gate " << i;
      }
    }
  }
}

TEST(TemForward, RefusesWhatItCannotCompute) {
  struct Case {
    TemSetup setup;
    std::vector<double> times;
    const char* message;
  };
  TemSetup good;
  good.size = 100;
  TemSetup no_size = good, ramp = good, offset = good;
  no_size.size = 0;
  ramp.ramp = -1e-6;
  offset.rx_x = 10;
  const Case cases[] = {
      {no_size, {1e-3}, "loop size"},   {ramp, {1e-3}, "ramp"},
      {offset, {1e-3}, "centre"},       {good, {}, "no gate"},
      {good, {1e-3, 0}, "gate 2"},      {good, {1e-3, 1e-3}, "do not increase"},
      {good, {std::nan("")}, "gate 1"},
  };
  for (const Case& c : cases) {
    TemForward f;
    const auto error = TemForward::Prepare(c.setup, c.times, f);
    ASSERT_TRUE(error) << c.message;
    EXPECT_NE(error->find(c.message), std::string::npos) << *error;
  }
}

}  // namespace
}  // namespace ss
