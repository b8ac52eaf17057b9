// What the TEM inversion's two forms share: the data and the forward routine of one sounding, the
// model as parameters, and its misfit and linearisation. Internal to the inversion.
#pragma once

#include <Eigen/Dense>
#include <vector>

#include "forward/tem_forward.h"

namespace ss::tem {

using Matrix = Eigen::MatrixXd;
using Vector = Eigen::VectorXd;

inline constexpr double kLogRhoMin = -2.3, kLogRhoMax = 11.5;  // ln of 0.1 and 1e5 ohm.m

struct Problem {
  TemForward forward;  // prepared for the gates used
  Vector d, w;         // ln data, 1 / relative error
  std::size_t layers = 0;
  bool with_thickness = false;          // the few-layer form: ln h after ln rho
  std::vector<double> fixed_thickness;  // the smooth form's mesh
};

// The earth of parameters m (ln rho clamped to 0.1..1e5 ohm.m, ln h to e^-1..e^9.5 m).
TemEarth EarthOf(const Problem& p, const Vector& m);

// chi^2 (not divided by the gates) of the model m; its prediction in pred.
double Misfit(const Problem& p, const Vector& m, std::vector<double>& pred);

// The weighted Jacobian W J of ln data by the parameters and the weighted residual W (d - F).
void Linearise(const Problem& p, const Vector& m, Matrix& wj, Vector& wr);

// Occam's smooth inversion from m on the mesh of p (see occam.cpp): returns the iterations, sets m,
// chi2 and the posterior covariance (J^T W^T W J + mu R^T R)^-1 at m; a note when the target
// misfit was not reached.
int Occam(const Problem& p, double target_chi2, int max_iterations, Vector& m, Matrix& cov,
          double& chi2, std::vector<std::string>& notes);

}  // namespace ss::tem
