// The survey report's lines.
#include "cli/survey_report.h"

#include "core/number_text.h"

namespace ss {

namespace {

// Turns one SiteRow into one CSV line under the fixed header. ReportLine gathers the row's values
// as text in column order, folds the station note and warnings into the message, and passes each
// field through Csv before joining them with commas. Values that are not known become empty cells,
// mostly through ReportNumber, which gives no text for NaN.
const char* SiteStatusWord(SiteStatus s) {
  return s == SiteStatus::kCorrected ? "corrected" : "failed";
}

// The report's word for a method: the two tensor methods are one ("tensor").
const char* MethodWord(CorrectionMethod m) {
  return m == CorrectionMethod::kScalar ? "scalar" : "tensor";
}

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string Csv(const std::string& field) {
  if (field.find_first_of(",\"\n\r") == std::string::npos) return field;
  std::string q = "\"";
  // Quotes inside the field are doubled: 5" loop, N becomes "5"" loop, N".
  for (char c : field) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

}  // namespace

// Columns match the entries of f in ReportLine by position alone, so a column added, removed or
// moved here needs the same change there.
const char* const kReportHeader =
    "site,edi,reference,method,tie_point,points,s_xy,s_xy_lo,s_xy_hi,s_yx,s_yx_lo,s_yx_hi,"
    "overlap,misfit_before,misfit_after,station,tem_chi2,tem_doi,status,message";

std::string ReportNumber(double v) {
  if (!std::isfinite(v)) return {};
  return GeneralText(v, 6);
}

std::string ReportLine(const SiteRow& r) {
  // An empty method compares unequal to kScalar, so a row that failed before its method was known
  // leaves the four bound columns blank, as a tensor row does.
  const bool scalar = r.method == CorrectionMethod::kScalar;
  std::string message = r.message;
  if (!r.station_note.empty()) message += (message.empty() ? "" : "; ") + r.station_note;
  for (const SiteWarning& w : r.warnings) {
    // Parts are joined by "; " only after existing text: message "a", note "b" and one warning "w"
    // give "a; b; warning: w".
    message += (message.empty() ? "warning: " : "; warning: ") + SiteWarningText(w);
  }
  // A tie_point or points of 0 means not set and is left blank, while overlap is written even when
  // it is 0.
  const std::vector<std::string> f = {r.site,
                                      r.edi,
                                      r.reference,
                                      r.method ? MethodWord(*r.method) : "",
                                      r.tie_point > 0 ? std::to_string(r.tie_point) : "",
                                      r.points > 0 ? std::to_string(r.points) : "",
                                      ReportNumber(r.factor[0]),
                                      scalar ? ReportNumber(r.low[0]) : "",
                                      scalar ? ReportNumber(r.high[0]) : "",
                                      ReportNumber(r.factor[1]),
                                      scalar ? ReportNumber(r.low[1]) : "",
                                      scalar ? ReportNumber(r.high[1]) : "",
                                      std::to_string(r.overlap),
                                      ReportNumber(r.misfit_before),
                                      ReportNumber(r.misfit_after),
                                      r.station,
                                      ReportNumber(r.tem_chi2),
                                      ReportNumber(r.tem_doi),
                                      SiteStatusWord(r.status),
                                      message};
  std::string line;
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (i > 0) line += ',';
    line += Csv(f[i]);
  }
  return line;
}

}  // namespace ss
