// The survey report of correct (--report FILE.csv): one row per site with its factors, its
// reference and what became of it.
#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "correction/site_correction.h"

namespace ss {

// What became of a site.
enum class SiteStatus { kFailed, kCorrected };

// One row of the report, and what the survey plot takes of a site.
struct SiteRow {
  std::string site, edi, reference;
  std::optional<CorrectionMethod> method;  // none before the method is known
  std::string station;                     // the TEM station of --tem-data
  double tem_chi2 = std::nan(""), tem_doi = std::nan("");
  int tie_point = 0, points = 0;
  std::array<double, 2> factor{std::nan(""), std::nan("")};
  std::array<double, 2> low{std::nan(""), std::nan("")}, high{std::nan(""), std::nan("")};
  int overlap = 0;
  double misfit_before = std::nan(""), misfit_after = std::nan("");
  SiteStatus status = SiteStatus::kFailed;
  std::string message;
  // A pairing of the site with its TEM station that nothing confirms, for the report.
  std::string station_note;
  bool picture_failed = false;  // corrected, but its picture was not written
  std::vector<std::string> notes;
  std::vector<SiteWarning> warnings;
  std::optional<double> lat, lon;
};

// The report's header line.
extern const char* const kReportHeader;

// The report's line of a site.
std::string ReportLine(const SiteRow& r);

// A number for messages and the report: up to 6 significant digits ("0.0035", "4060"); "" when
// it is not finite.
std::string ReportNumber(double v);

}  // namespace ss
