// Transient EM response of a horizontally layered earth at the centre of a circular or square
// transmitter loop on its surface: Bz and dBz/dt per ampere, after a step or a linear ramp
// turn-off.
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "core/tem_sounding.h"

namespace ss {

// A layered earth: resistivity (ohm.m) of each layer from the top down, the basement last, and the
// thickness (m) of every layer but the basement. The forward routine takes it as it is: at least
// one layer, rho.size() - 1 thicknesses, every value positive and finite, which is what a model
// that passed CheckLayeredModel (src/io/model_reader.h) and the inversion's parameters (the
// exponentials of finite logarithms) give.
struct TemEarth {
  std::vector<double> rho;
  std::vector<double> thickness;  // rho.size() - 1 entries
};

// The forward routine for one loop and one set of gate times. Preparing it fixes the frequencies,
// the wavenumbers and the linear maps from the frequency response to the gates, so that each model
// then costs only its kernel evaluations. A prepared routine is immutable: one may serve any number
// of threads at once.
class TemForward {
 public:
  // Prepares the routine for setup (loop shape and size in m, ramp in s) and the gate times (s,
  // from the end of the ramp). Fails with a message and leaves out unchanged when the loop size is
  // not positive, the ramp negative, the receiver not at the loop's centre (offset receivers are
  // not supported), or a time not positive and finite, the times not increasing or none given,
  // or the ramp beyond the range of numbers at a gate (ramp / time or time + ramp not finite). A
  // ramp of at most 1e-12 of a gate's time is a step at that gate.
  static std::optional<std::string> Prepare(const TemSetup& setup, const std::vector<double>& times,
                                            TemForward& out);

  std::size_t gates() const { return times_.size(); }
  const std::vector<double>& times() const { return times_; }
  const TemSetup& setup() const { return setup_; }

  // -dBz/dt (V/(A m^2), positive while the field decays) and Bz (T/A) at the gates for earth, each
  // when asked for (a null pointer skips it), resized to gates(). No checks here (see TemEarth).
  // reference_rho names the half-space whose response is taken in closed
  // form, the rest coming through the Hankel filter and the inverse Laplace transform; 0 takes
  // the top layer's (and the basement's where it serves the late times better), which is what
  // makes the early times exact. Tests choose another one to check the general route.
  void Response(const TemEarth& earth, std::vector<double>* dbdt, std::vector<double>* bz,
                double reference_rho = 0) const;

  // -dBz/dt at the gates (as Response) and its derivatives, row-major gates() x columns: by
  // ln rho of each layer (columns 0..L-1) and, when with_thickness, by ln thickness of each layer
  // above the basement (columns L..2L-2). No checks here.
  void Jacobian(const TemEarth& earth, bool with_thickness, std::vector<double>& dbdt,
                std::vector<double>& jacobian) const;

 private:
  struct Node {
    double t;       // s, after the turn-off of a step (the ramp's start is t + ramp before it)
    double weight;  // of the gate's average over the ramp
  };
  // The steps of Prepare: the nodes of the gates' means over the ramp; the rings of the loop and
  // the wavenumbers of the Hankel sums with their coefficients; the contours and the maps from
  // their nodes to the gates; the transforms of s and the sizes of those maps' coefficients.
  void PrepareGateNodes();
  void PrepareWavenumbers();
  void PrepareContours();
  void PrepareSizes();
  // Evaluate computes the parts of the response at the contours' nodes (LayeredPart, what the
  // Hankel filter gives; HalfSpaceParts, the closed forms and the candidates of the transform),
  // then each gate's value and its row of the Jacobian.
  struct Parts;
  void Evaluate(const TemEarth& earth, double reference_rho, std::vector<double>* dbdt,
                std::vector<double>* bz, bool with_thickness, std::vector<double>* jacobian) const;
  void LayeredPart(const TemEarth& earth, bool grad, Parts& p) const;
  void HalfSpaceParts(const TemEarth& earth, bool grad, Parts& p) const;
  double GateValue(const Parts& p, std::size_t gate, bool is_hz, double* weight) const;
  void GateJacobian(const Parts& p, std::size_t gate, const double* weight, double* row) const;
  // Closed-form step-off hz and dhz/dt (per ampere) of the loop over a half-space, at time t.
  void HalfSpace(double sigma, double t, double& hz, double& dhz) const;
  // The same at gate: averaged over the ramp (hz only when with_hz).
  void GateHalfSpace(double sigma, std::size_t gate, bool with_hz, double& hz, double& dhz) const;
  // The secondary Hz (per ampere) of the loop over a half-space at the Laplace variable s, and
  // its derivative by ln rho.
  void HalfSpaceLaplace(double sigma, std::complex<double> s, std::complex<double>& sec,
                        std::complex<double>& d_sec) const;
  // The coefficient of s in the secondary Hz of the loop over a layered earth (conductivities,
  // thicknesses), with its derivatives by ln rho and ln h when the pointers are given.
  double LinearTerm(const std::vector<double>& sigma, const std::vector<double>& thickness,
                    double* d_rho, double* d_thick) const;

  TemSetup setup_;
  std::vector<double> times_;
  std::vector<Node> nodes_;              // the gates' nodes over the ramp, gate by gate
  std::vector<std::size_t> gate_start_;  // gates() + 1 offsets into nodes_
  // Radii (m) and weights of the half-space's closed form: one circle of the loop's radius, or
  // circles through the quadrature points along the sides of a square.
  std::vector<double> ring_radius_, ring_weight_;
  // Wavenumbers (1/m) of the Hankel sums and their coefficients in Hz.
  std::vector<double> lambda_, lambda_coefficient_;
  // The contours' nodes (1/s), and for each gate two segments (its time and the ramp's end, on
  // their contours): the first node of each and the coefficients over that contour's nodes for
  // dhz/dt and hz, so that a transient is Im sum_k c_k F(s_k).
  std::vector<std::complex<double>> s_;
  std::vector<std::size_t> segment_node_;
  std::vector<std::complex<double>> to_dhz_, to_hz_;
  // Per gate: the transform of s (dhz/dt and hz), which the linear terms are taken out with; and
  // |re| + |im| of each coefficient, for the size of what is transformed.
  std::vector<double> lin_dhz_, lin_hz_;
  std::vector<double> abs_dhz_, abs_hz_;
};

}  // namespace ss
