#include "distortion/dimensionality.h"

#include <gtest/gtest.h>

#include <cmath>

#include "forward/regional_tensor.h"

namespace ss {
namespace {

PhaseTensor Of(const Tensor& z) {
  TensorRow r;
  r.z = z;
  r.known = {true, true, true, true};
  return ComputePhaseTensor(r);
}

PhaseTensor TwoD(double strike) {
  // TE 40 degrees, TM 60: the major axis along the strike.
  return Of(TwoDimensionalTensor(MakeComplex(std::cos(0.698), std::sin(0.698)),
                                 MakeComplex(std::cos(1.047), std::sin(1.047)), strike));
}

PhaseTensor OneD() {
  return Of(OneDimensionalTensor(MakeComplex(1, 1)));
}

TEST(Dimensionality, CountsAndStrike) {
  const struct {
    double strike, want;
    bool far;
  } cases[] = {{0, 0, false},   {8, 8, false},  {-9.5, -9.5, false}, {30, 30, true},
               {70, -20, true}, {95, 5, false}, {-60, 30, true},     {45, 45, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.strike);
    // Two 2D periods a degree either side of the strike, a 1D period, an unknown one.
    PhaseTensor unknown;
    const std::vector<PhaseTensor> tensors = {TwoD(c.strike - 1), OneD(), TwoD(c.strike + 1),
                                              unknown};
    const PeriodsDimensionality d = DimensionalityOfPeriods(tensors, {});
    EXPECT_EQ(d.periods, 4);
    EXPECT_EQ(d.one_d, 1);
    EXPECT_EQ(d.two_d, 2);
    EXPECT_EQ(d.three_d, 0);
    EXPECT_EQ(d.unknown, 1);
    EXPECT_EQ(d.strike_periods, 2);
    EXPECT_NEAR(d.strike, c.want, 1e-9);
    EXPECT_EQ(d.strike_far_from_axes, c.far);
    EXPECT_FALSE(d.AllOneDimensional());
  }
}

TEST(Dimensionality, OnlyThePeriodsAskedAbout) {
  const std::vector<PhaseTensor> tensors = {OneD(), TwoD(30), OneD(), TwoD(30)};
  const PeriodsDimensionality d = DimensionalityOfPeriods(tensors, {true, false, true});
  EXPECT_EQ(d.periods, 2);
  EXPECT_TRUE(d.AllOneDimensional());
  EXPECT_TRUE(std::isnan(d.strike));
  EXPECT_FALSE(d.strike_far_from_axes);
  EXPECT_FALSE(DimensionalityOfPeriods(tensors, {false, false}).AllOneDimensional());
}

// The periods a distortion is fitted over, without variances: a run of 1D periods from short to
// long, ended by the first 2D one; the strict run begins at the shortest period, the tolerant one
// at the first 1D period.
TEST(Dimensionality, OneDimensionalRuns) {
  PhaseTensor unknown;
  // In file order, by decreasing frequency: periods 0.001 to 0.1 s.
  const std::vector<double> periods = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1};
  const std::vector<PhaseTensor> tensors = {OneD(),   unknown, OneD(), OneD(),
                                            TwoD(30), OneD(),  OneD()};
  const std::vector<bool> first_three = {true, false, true, true, false, false, false};
  for (const PeriodRun run : {PeriodRun::kStrict, PeriodRun::kTolerant}) {
    EXPECT_EQ(OneDimensionalPeriods(tensors, periods, {}, run), first_three);
    // The same in the reverse order of the rows.
    const std::vector<double> rising(periods.rbegin(), periods.rend());
    const std::vector<PhaseTensor> reversed(tensors.rbegin(), tensors.rend());
    EXPECT_EQ(OneDimensionalPeriods(reversed, rising, {}, run),
              std::vector<bool>(first_three.rbegin(), first_three.rend()));
    // Only where the reference holds; a period beyond it does not end the run.
    EXPECT_EQ(OneDimensionalPeriods(tensors, periods, {true, true, false, true, false, true}, run),
              (std::vector<bool>{true, false, false, true, false, true, false}));
    // A period without a positive period is not used.
    EXPECT_EQ(OneDimensionalPeriods(tensors, {0.001, 0.002, -1, 0.01}, {}, run),
              (std::vector<bool>{true, false, false, true, false, false, false}));
  }
  // Leading 2D periods: the strict run ends at once, the tolerant one passes over them.
  const std::vector<PhaseTensor> late = {TwoD(30), TwoD(30), OneD(), OneD(), TwoD(30), OneD()};
  EXPECT_EQ(OneDimensionalPeriods(late, periods, {}, PeriodRun::kStrict),
            std::vector<bool>(6, false));
  EXPECT_EQ(OneDimensionalPeriods(late, periods, {}, PeriodRun::kTolerant),
            (std::vector<bool>{false, false, true, true, false, false}));
}

// With variances the strict run ends at the first departure beyond the noise, even within the
// thresholds; the tolerant one at the first 2D or 3D period beyond its noise. A period 2D by the
// thresholds but within its noise is passed over by both.
TEST(Dimensionality, DepartureWithinTheNoise) {
  auto with = [](Dimensionality d, double chi2) {
    PhaseTensor t = OneD();
    t.dimension = d;
    t.departure_chi2 = chi2;
    return t;
  };
  const std::vector<double> periods = {1, 2, 3, 4, 5, 6};
  const std::vector<PhaseTensor> tensors = {
      with(Dimensionality::k1D, 1),  with(Dimensionality::k2D, 5), with(Dimensionality::k1D, 2),
      with(Dimensionality::k1D, 20), with(Dimensionality::k1D, 1), with(Dimensionality::k3D, 30)};
  EXPECT_EQ(OneDimensionalPeriods(tensors, periods, {}, PeriodRun::kStrict),
            (std::vector<bool>{true, false, true, false, false, false}));
  EXPECT_EQ(OneDimensionalPeriods(tensors, periods, {}, PeriodRun::kTolerant),
            (std::vector<bool>{true, false, true, true, true, false}));
}

}  // namespace
}  // namespace ss
