// The accuracy study of the static-shift factors from TEM data (scripts/tem-accuracy): for N
// random layered earths, a synthetic TEM sounding (100 m square loop, gates 10 us to 10 ms, 3%
// noise and a noise floor) and an MT sounding with known shifts, the factors of two routes side
// by side: the late-time apparent resistivity of the transients at the MT period t/194 (ms)
// (ReferenceKind::kTemResistivity) and the MT response of the smooth inversion with its
// uncertainty (ReferenceKind::kTemInversion), both by CorrectSite's scalar method.
//
//   tem_accuracy N [SEED] [WORST]
// WORST > 0 lists that many of the inversion route's worst factors with their earths (stderr).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "correction/site_correction.h"
#include "forward/synth.h"
#include "forward/tem_forward.h"
#include "inversion/tem_inversion.h"

namespace {

constexpr double kMu0 = 4e-7 * std::numbers::pi;

// One factor of the inversion route, for the list of the worst.
struct Case {
  double error = 0;
  int site = 0, mode = 0, overlap = 0;
  double s = 0, low = 0, high = 0, truth = 0, doi = 0;
  std::string earth;
};

struct Route {
  std::vector<double> errors;  // |s / truth - 1| of every factor estimated
  std::vector<Case> cases;
  int covered = 0;
  int refused = 0;  // sites the correction refused, with its reason
  std::vector<std::string> reasons;
};

double Quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(std::floor(q * static_cast<double>(v.size() - 1)))];
}

void Report(const char* name, const Route& r, int sites) {
  const auto n = static_cast<double>(r.errors.size());
  if (r.errors.empty()) {
    std::printf("| %s | 0 factors | | | | | | | %d of %d |\n", name, r.refused, sites);
    return;
  }
  const auto within = [&](double x) {
    return 100.0 *
           static_cast<double>(
               std::count_if(r.errors.begin(), r.errors.end(), [x](double e) { return e <= x; })) /
           n;
  };
  std::printf("| %s | %zu | %.2f%% | %.2f%% | %.1f%% | %.1f%% | %.1f%% | %.1f%% | %d of %d |\n",
              name, r.errors.size(), 100 * Quantile(r.errors, 0.5), 100 * Quantile(r.errors, 0.9),
              100 * *std::max_element(r.errors.begin(), r.errors.end()), within(0.03), within(0.05),
              100.0 * r.covered / n, r.refused, sites);
}

}  // namespace

int main(int argc, char** argv) {
  const int sites = argc > 1 ? std::atoi(argv[1]) : 100;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  const int worst = argc > 3 ? std::atoi(argv[3]) : 0;
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  auto log_uniform = [&](double lo, double hi) { return lo * std::pow(hi / lo, unit(gen)); };

  ss::TemSounding tem;
  tem.setup.shape = ss::LoopShape::kSquare;
  tem.setup.size = 100;
  for (int i = 0; i < 31; ++i) tem.time.push_back(1e-5 * std::pow(10.0, 3.0 * i / 30));
  ss::TemForward forward;
  if (ss::TemForward::Prepare(tem.setup, tem.time, forward)) return 1;
  // V/(A m^2): the receiver's noise per ampere of transmitter current and m^2 of coil.
  constexpr double kNoiseFloor = 2e-11;

  // Every earth, and those with a conductive cover alone.
  Route late, inverted, late_cover, inverted_cover;
  int cover_sites = 0;
  for (int site = 0; site < sites; ++site) {
    // The earth: 2 to 5 layers, rho 1-3000 ohm.m and thicknesses 10-2000 m log-uniform; a third
    // with a conductive cover (below 10 ohm.m), a third with a resistive one (above 300).
    const int layers = 2 + static_cast<int>(unit(gen) * 4);
    ss::TemEarth earth;
    for (int n = 0; n < layers; ++n) {
      earth.rho.push_back(log_uniform(1, 3000));
      if (n + 1 < layers) earth.thickness.push_back(log_uniform(10, 2000));
    }
    if (site % 3 == 0) earth.rho[0] = log_uniform(1, 10);
    if (site % 3 == 1) earth.rho[0] = log_uniform(300, 3000);
    const double shift_xy = log_uniform(0.2, 5), shift_yx = log_uniform(0.2, 5);

    // The TEM sounding with its noise.
    std::vector<double> clean;
    forward.Response(earth, &clean, nullptr);
    std::normal_distribution<double> normal(0, 1);
    tem.dbdt.clear();
    tem.error.clear();
    for (double v : clean) {
      const double e = std::hypot(0.03 * v, kNoiseFloor);
      tem.dbdt.push_back(v + e * normal(gen));
      tem.error.push_back(e);
    }

    // The MT sounding: 1e-4 to 1e3 s, 2% noise.
    ss::DArray model(2 * static_cast<std::size_t>(layers) + 1, 0.0);
    for (int n = 0; n < layers; ++n)
      model[1 + static_cast<std::size_t>(n)] = earth.rho[static_cast<std::size_t>(n)];
    for (int n = 0; n + 1 < layers; ++n) {
      model[1 + static_cast<std::size_t>(layers + n)] =
          earth.thickness[static_cast<std::size_t>(n)];
    }
    ss::SynthOptions o;
    o.shift_xy = shift_xy;
    o.shift_yx = shift_yx;
    o.high = 1e4;
    o.low = 1e-3;
    o.count = 50;
    o.noise = 2;
    o.seed = seed * 100003 + static_cast<std::uint64_t>(site);
    const std::vector<ss::TensorRow> rows = ss::SynthesizeSounding(model, 2 * layers - 1, o);

    std::string earth_text;
    for (int n = 0; n < layers; ++n) {
      char part[64];
      std::snprintf(part, sizeof part, n + 1 < layers ? "%.3g ohm.m %.3g m, " : "%.3g ohm.m",
                    earth.rho[static_cast<std::size_t>(n)],
                    n + 1 < layers ? earth.thickness[static_cast<std::size_t>(n)] : 0.0);
      earth_text += part;
    }
    auto score = [&](Route& route, const ss::SiteReference& reference) {
      ss::SiteOptions options;
      options.method = ss::CorrectionMethod::kScalar;
      ss::SiteResult result;
      if (const auto error = ss::CorrectRows(rows, reference, options, result)) {
        ++route.refused;
        route.reasons.push_back(ss::SiteErrorText(*error));
        return;
      }
      const double truth[2] = {shift_xy, shift_yx};
      for (int m = 0; m < 2; ++m) {
        const ss::ShiftFactor& f = result.factors[static_cast<std::size_t>(m)].f;
        route.errors.push_back(std::abs(f.s / truth[m] - 1));
        route.covered += f.low <= truth[m] && truth[m] <= f.high ? 1 : 0;
        route.cases.push_back({route.errors.back(), site, m, f.overlap, f.s, f.low, f.high,
                               truth[m], reference.tem.doi, earth_text});
      }
    };

    // Today's route: the late-time apparent resistivity of each positive gate (the square loop
    // as the circle of its area: -dBz/dt = sigma^(3/2) mu0^(5/2) a^2 / (20 sqrt(pi) t^(5/2))),
    // at the MT period t (ms) / 194.
    ss::SiteReference late_ref;
    late_ref.kind = ss::ReferenceKind::kTemResistivity;
    const double a = tem.setup.size / std::sqrt(std::numbers::pi);
    for (std::size_t i = 0; i < tem.time.size(); ++i) {
      const double v = tem.dbdt[i], t = tem.time[i];
      if (!(v > 0)) break;
      const double sigma = std::pow(
          20 * std::sqrt(std::numbers::pi) * std::pow(t, 2.5) * v / (std::pow(kMu0, 2.5) * a * a),
          2.0 / 3);
      late_ref.period.push_back(t * 1e3 / 194);
      late_ref.rho.push_back(1 / sigma);
    }
    score(late, late_ref);
    const bool conductive_cover = site % 3 == 0;
    cover_sites += conductive_cover ? 1 : 0;
    if (conductive_cover) score(late_cover, late_ref);

    // The inversion route.
    ss::TemInversionResult inv;
    if (const auto error = ss::InvertTem(tem, {}, inv)) {
      for (Route* r : {&inverted, &inverted_cover}) {
        if (r == &inverted_cover && !conductive_cover) continue;
        ++r->refused;
        r->reasons.push_back(*error);
      }
    } else {
      ss::SiteReference inv_ref;
      inv_ref.kind = ss::ReferenceKind::kTemInversion;
      inv_ref.tem = ss::ModelOf(inv);
      score(inverted, inv_ref);
      if (conductive_cover) score(inverted_cover, inv_ref);
    }
    std::fprintf(stderr, "\rsite %d of %d", site + 1, sites);
  }
  std::fprintf(stderr, "\n");
  std::printf(
      "| route | factors | median error | 90th percentile | worst | within 3%% | within 5%% "
      "| 95%% interval covers | sites refused |\n|---|---|---|---|---|---|---|---|---|\n");
  Report("late-time apparent resistivity (t/194)", late, sites);
  Report("smooth inversion, MT response with its uncertainty", inverted, sites);
  Report("conductive cover: late-time apparent resistivity", late_cover, cover_sites);
  Report("conductive cover: smooth inversion", inverted_cover, cover_sites);
  // The refusals by their reason, with the first of each.
  for (const Route* r : {&late, &inverted}) {
    std::vector<std::pair<std::string, int>> kinds;
    for (const std::string& reason : r->reasons) {
      const std::string kind = reason.substr(0, reason.find_first_of("(0123456789"));
      auto it =
          std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == kind; });
      if (it == kinds.end()) {
        kinds.push_back({kind, 1});
        std::printf("refused (%s): %s\n", r == &late ? "late" : "inversion", reason.c_str());
      } else {
        ++it->second;
      }
    }
    for (const auto& [kind, count] : kinds) std::printf("  %d x %s...\n", count, kind.c_str());
  }
  std::vector<Case> cases = inverted.cases;
  std::sort(cases.begin(), cases.end(),
            [](const Case& a, const Case& b) { return a.error > b.error; });
  for (int i = 0; i < worst && i < static_cast<int>(cases.size()); ++i) {
    const Case& c = cases[static_cast<std::size_t>(i)];
    std::fprintf(stderr,
                 "site %d %s: s %.3g [%.3g, %.3g] truth %.3g (%.1f%%), %d periods, DOI %.0f m; "
                 "%s\n",
                 c.site, c.mode == 0 ? "xy" : "yx", c.s, c.low, c.high, c.truth, 100 * c.error,
                 c.overlap, c.doi, c.earth.c_str());
  }
  return 0;
}
