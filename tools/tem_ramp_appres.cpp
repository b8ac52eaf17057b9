// The apparent resistivity a Zonge TEMAVG file writes beside its transients (the RampAppRes
// column) against that of our forward routine on the model our smooth inversion finds, station by
// station (scripts/tem-ramp-appres).
//
// The apparent resistivity of a value v at gate time t is the resistivity of the half-space whose
// response, computed by our forward routine for the file's loop and ramp, is v at t; of the two
// such half-spaces (the response of a loop rises with rho at early times and falls at late ones)
// the one of the late-time branch, the larger. "late" is the late-time formula of a central loop
// of the square's area, -dBz/dt = sigma^(3/2) mu0^(5/2) a^2 / (20 sqrt(pi) t^(5/2)), without the
// ramp. Each is taken of the measured values ("data") and of those of our model ("model"), and
// compared with RampAppRes gate by gate: the median over the gates used of |log10 of the ratio|.
//
//   tem_ramp_appres FILE.AVG
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "inversion/tem_inversion.h"
#include "io/tem/avg_transients.h"
#include "io/tem/tem_file_kind.h"
#include "io/tem/tem_words.h"
#include "io/tem/zonge_avg.h"

namespace {

constexpr double kMu0 = 4e-7 * std::numbers::pi;

double Median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The late-time apparent resistivity of v at t for a loop of radius a.
double LateTime(double v, double t, double a) {
  if (!(v > 0)) return NAN;
  const double sigma = std::pow(
      20 * std::sqrt(std::numbers::pi) * std::pow(t, 2.5) * v / (std::pow(kMu0, 2.5) * a * a),
      2.0 / 3);
  return 1 / sigma;
}

// The half-space apparent resistivity (late-time branch) of the values at the gates of forward,
// from a scan of ln rho 0.02 apart between 0.1 and 1e5 ohm.m, interpolated in ln v.
std::vector<double> HalfSpace(const ss::TemForward& forward, const std::vector<double>& values) {
  std::vector<double> log_rho;
  std::vector<std::vector<double>> response;
  for (double lr = std::log(0.1); lr <= std::log(1e5); lr += 0.02) {
    std::vector<double> v;
    forward.Response({{std::exp(lr)}, {}}, &v, nullptr);
    log_rho.push_back(lr);
    response.push_back(std::move(v));
  }
  std::vector<double> out(values.size(), NAN);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!(values[i] > 0)) continue;
    // From the most resistive down, the first scan step whose response reaches the value.
    for (std::size_t k = log_rho.size() - 1; k > 0; --k) {
      const double hi = response[k][i], lo = response[k - 1][i];
      if (hi < values[i] && lo >= values[i] && hi > 0) {
        const double w = std::log(values[i] / hi) / std::log(lo / hi);
        out[i] = std::exp(log_rho[k] + w * (log_rho[k - 1] - log_rho[k]));
        break;
      }
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tem_ramp_appres FILE.AVG\n");
    return 2;
  }
  ss::TextLines lines, mde;
  if (auto error = ss::LoadTemFiles(argv[1], lines, mde)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error->c_str());
    return 1;
  }
  std::vector<ss::AvgStationRead> read;
  std::vector<std::string> notes;
  if (auto error = ss::ReadAllAvgTransients(lines, mde, {}, read, notes)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error->c_str());
    return 1;
  }
  // The file's RampAppRes by station and time (as written, in the Time column's units).
  ss::AvgTable table;
  ss::ZongeMode mode;
  if (ss::ReadAvgTable(lines, table) || ss::ReadZongeMode(mde, mode)) return 1;
  const std::size_t c_station = table.Column("Station"), c_time = table.Column("Time"),
                    c_appres = table.Column("RampAppRes");
  if (c_appres == table.columns.size()) {
    std::fprintf(stderr, "%s: no RampAppRes column\n", argv[1]);
    return 1;
  }
  std::map<std::string, std::vector<std::pair<double, double>>> appres;
  for (const ss::AvgStation& st : table.stations) {
    for (const std::size_t row : st.rows) {
      const auto words = ss::BlankWords(lines[row]);
      double t = 0, rho = 0;
      bool missing = false;
      if (c_station >= words.size() || !ss::AvgNumber(words, c_time, t, missing) ||
          !ss::AvgNumber(words, c_appres, rho, missing)) {
        continue;
      }
      appres[st.name].push_back({t * mode.units.time, rho});
    }
  }

  std::vector<ss::TemSounding> soundings;
  for (const ss::AvgStationRead& r : read) {
    if (r.sounding) soundings.push_back(*r.sounding);
  }
  const std::vector<ss::TemInversionOutcome> outcomes = ss::InvertTemMany(soundings, {});
  std::printf(
      "| station | chi^2/N | gates | data, half-space | model, half-space | data, late-time | "
      "model, late-time |\n|---|---|---|---|---|---|---|\n");
  std::vector<double> all[4];
  for (std::size_t s = 0; s < soundings.size(); ++s) {
    const ss::TemSounding& sounding = soundings[s];
    if (outcomes[s].error) {
      std::printf("| %s | %s | | | | | |\n", sounding.station.c_str(), outcomes[s].error->c_str());
      continue;
    }
    const ss::TemInversionResult& r = outcomes[s].result;
    ss::TemForward forward;
    if (ss::TemForward::Prepare(sounding.setup, r.time, forward)) return 1;
    const std::vector<double> hs_data = HalfSpace(forward, r.observed);
    const std::vector<double> hs_model = HalfSpace(forward, r.predicted);
    const double a = sounding.setup.size / std::sqrt(std::numbers::pi);
    std::vector<double> dev[4];
    const auto& file = appres[sounding.station];
    for (std::size_t i = 0; i < r.time.size(); ++i) {
      double rho = NAN;
      for (const auto& [t, v] : file) {
        if (std::abs(t / r.time[i] - 1) < 1e-6) rho = v;
      }
      if (!(rho > 0)) continue;
      const double ours[4] = {hs_data[i], hs_model[i], LateTime(r.observed[i], r.time[i], a),
                              LateTime(r.predicted[i], r.time[i], a)};
      for (int k = 0; k < 4; ++k) {
        if (ours[k] > 0) dev[k].push_back(std::abs(std::log10(ours[k] / rho)));
      }
    }
    std::printf("| %s | %.2f | %zu |", sounding.station.c_str(), r.chi2, r.time.size());
    for (int k = 0; k < 4; ++k) {
      const double m = Median(dev[k]);
      std::printf(" %.3f (%.0f%%) |", m, 100 * (std::pow(10.0, m) - 1));
      if (std::isfinite(m)) all[k].push_back(m);
    }
    std::printf("\n");
  }
  std::printf("| survey median | | |");
  for (int k = 0; k < 4; ++k) {
    const double m = Median(all[k]);
    std::printf(" %.3f (%.0f%%) |", m, 100 * (std::pow(10.0, m) - 1));
  }
  std::printf("\n");
  return 0;
}
