// The TEM kernel's two forms, one wavenumber at a time with the adjoint and eight at once in
// vectorised loops, against each other: the forward routine takes the first for the Jacobian and
// the second for the response, which must be the same transient.
#include "forward/tem_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/number_text.h"
#include "forward/tem_contour.h"
#include "forward/tem_forward.h"

namespace ss::tem_kernel {
namespace {

constexpr double kMu0 = 4e-7 * std::numbers::pi;

struct Earth {
  const char* name;
  std::vector<double> rho, thickness;
  double reference_rho;  // 0: the top layer's half-space
};

// Over earths of one to thirty layers, with the top layer's and another reference half-space, at
// the nodes of contours from 1 us to 0.1 s and at wavenumbers from 1e-6 to 10 per m: each block
// value within a few parts in 1e9 of the scalar one, relative to the largest of the block (what
// the Hankel sum weighs them against), and the same screening.
TEST(TemKernel, BothFormsAgree) {
  std::vector<double> mesh_rho, mesh_thickness;
  for (int n = 0; n < 30; ++n) {
    mesh_rho.push_back(100 * std::pow(10.0, std::sin(0.7 * n)));
    if (n < 29) mesh_thickness.push_back(5 * std::pow(1.15, n));
  }
  const Earth earths[] = {
      {"half-space against another", {100}, {}, 30},
      {"conductive basement", {100, 10}, {50}, 0},
      {"resistive cover", {1000, 20}, {150}, 0},
      {"conductor between", {300, 5, 300}, {100, 40}, 0},
      {"conductor between, reference 50 ohm.m", {300, 5, 300}, {100, 40}, 50},
      {"30-layer mesh", mesh_rho, mesh_thickness, 0},
  };
  double worst = 0, largest = 0;
  for (const Earth& earth : earths) {
    SCOPED_TRACE(earth.name);
    const std::size_t layers = earth.rho.size();
    const double rho_ref = earth.reference_rho > 0 ? earth.reference_rho : earth.rho[0];
    KernelWork w;
    w.k2.resize(layers);
    w.thick = earth.thickness;
    w.ref_is_top = earth.reference_rho == 0;
    for (auto* v : {&w.u, &w.e, &w.up, &w.num, &w.den, &w.d_rho, &w.d_thick}) v->resize(layers);
    BlockWork b;
    b.k2_re.resize(layers);
    b.k2_im.resize(layers);
    b.thick = earth.thickness;
    b.ref_is_top = w.ref_is_top;
    for (auto* v : {&b.u_re, &b.u_im, &b.e_re, &b.e_im}) v->resize(layers);
    std::vector<std::complex<double>> nodes, factors;
    for (const double t0 : {1e-6, 1e-4, 1e-2}) AppendContour(t0, nodes, factors);
    for (const std::complex<double> s : nodes) {
      for (std::size_t n = 0; n < layers; ++n) {
        w.k2[n] = s * (kMu0 / earth.rho[n]);
        b.k2_re[n] = w.k2[n].real();
        b.k2_im[n] = w.k2[n].imag();
      }
      w.ref_k2 = s * (kMu0 / rho_ref);
      b.ref_re = w.ref_k2.real();
      b.ref_im = w.ref_k2.imag();
      for (double log_lam = -6; log_lam < 1; log_lam += 0.35) {
        double lam[kBlock], re[kBlock], im[kBlock];
        for (std::size_t j = 0; j < kBlock; ++j) {
          lam[j] = std::pow(10.0, log_lam + 0.05 * static_cast<double>(j));
        }
        const bool block_screened = KernelBlock(lam, b, re, im);
        bool all_screened = true;
        for (std::size_t j = 0; j < kBlock; ++j) {
          bool screened = false;
          const cplx one = Kernel(lam[j], w, j % 2 == 0, screened);  // with and without the adjoint
          all_screened = all_screened && screened;
          // The kernel is lam times a difference of reflection coefficients, which are at most 1.
          const double difference = std::abs(one - cplx(re[j], im[j])) / lam[j];
          EXPECT_LT(difference, 1e-9) << "lambda " << lam[j] << ", s " << s;
          worst = std::max(worst, difference);
          largest = std::max(largest, std::abs(one) / lam[j]);
        }
        EXPECT_EQ(block_screened, all_screened) << "lambda from " << lam[0] << ", s " << s;
      }
    }
  }
  RecordProperty("worst_difference", GeneralText(worst, 3));
  EXPECT_GT(worst, 0);      // two routes, not one
  EXPECT_GT(largest, 0.5);  // over earths that reflect
}

// The transients through each form: the response (the block form) and the Jacobian's transient
// (the scalar form) of the same earths, gate by gate. Late over a resistive earth a transient is a
// small remainder of larger terms, and the kernels' differences grow with that: within 1e-6 there
// (1.6e-7 at worst here), 1e-9 early.
TEST(TemKernel, TransientsOfBothFormsAgree) {
  std::vector<double> times;
  double worst = 0;
  for (int i = 0; i <= 25; ++i) times.push_back(1e-6 * std::pow(10.0, 0.2 * i));
  for (const LoopShape shape : {LoopShape::kCircle, LoopShape::kSquare}) {
    TemSetup setup;
    setup.shape = shape;
    setup.size = 100;
    setup.ramp = shape == LoopShape::kSquare ? 5e-5 : 0;
    TemForward forward;
    ASSERT_FALSE(TemForward::Prepare(setup, times, forward));
    for (const TemEarth& earth : {TemEarth{{100, 10}, {50}}, TemEarth{{1000, 20}, {150}},
                                  TemEarth{{300, 5, 300}, {100, 40}}}) {
      std::vector<double> response, transient, jacobian;
      forward.Response(earth, &response, nullptr);
      forward.Jacobian(earth, true, transient, jacobian);
      for (std::size_t i = 0; i < times.size(); ++i) {
        const double difference = std::abs(transient[i] / response[i] - 1);
        EXPECT_LT(difference, times[i] < 1e-4 ? 1e-9 : 1e-6)
            << "gate " << i << ", rho " << earth.rho[0];
        worst = std::max(worst, difference);
      }
    }
  }
  RecordProperty("worst_relative_difference", GeneralText(worst, 3));
}

}  // namespace
}  // namespace ss::tem_kernel
