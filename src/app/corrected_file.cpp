// The complete corrected file of a site's correction.
#include "app/corrected_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>

#include "core/numconv.h"
#include "io/edi/edi_blocks.h"
#include "io/edi/edi_format.h"

#ifndef STATICSHIFT_VERSION
#define STATICSHIFT_VERSION "unknown"
#endif

namespace ss {

namespace {

std::string FileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// Whether v is a number a file can hold: finite, and within the range of doubles (the corrected
// values are long doubles, which reach far beyond it).
bool Writable(extended v) {
  return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<double>::max();
}

// The first value of a known component that is not finite (or an infinite spread), named.
std::optional<std::string> NotFinite(const CorrectedRow& r) {
  for (std::size_t c = 0; c < kComponents; ++c) {
    if (!r.known[c]) continue;
    const auto z = [c] { return std::string("Z") + kEdiComponents[c]; };
    if (!Writable(r.z[c].re) || !Writable(r.z[c].im)) return "the corrected " + z();
    if (!Writable(r.rho[c])) return "the apparent resistivity of " + z();
    for (const extended spread : {r.var[c], r.rho_err[c]}) {
      if (!std::isnan(spread) && !Writable(spread)) return "an error of " + z();  // NaN: unknown
    }
  }
  return std::nullopt;
}

// The lines of the record that say how the text was tidied before it was read.
std::vector<std::string> TidyLines(const TidyRecord& t) {
  std::vector<std::string> lines;
  lines.push_back("Tidied before it was read: " + std::to_string(t.rows) + " of " +
                  std::to_string(t.rows_before) + " frequencies kept (NFREQ " +
                  std::to_string(t.rows_before) + " to " + std::to_string(t.rows) + ")");
  for (const DroppedRow& row : t.dropped) {
    std::string missing;
    for (const auto& c : row.components) missing += (missing.empty() ? "" : ", ") + c;
    lines.push_back("  left out: " + row.frequency + ", missing " + missing);
  }
  for (const DroppedRow& row : t.partial) {
    std::string missing;
    for (const auto& c : row.components) missing += (missing.empty() ? "" : ", ") + c;
    lines.push_back("  kept with placeholders: " + row.frequency + ", missing " + missing);
  }
  if (!t.report.empty()) lines.push_back("  tidy: " + t.report);
  return lines;
}

}  // namespace

std::string ProgramVersion() {
  return std::string("staticshift ") + STATICSHIFT_VERSION;
}

std::string CorrectionDate() {
  std::time_t now = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    const std::string_view text(epoch);
    std::int64_t seconds = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (ec == std::errc() && end == text.data() + text.size() && seconds >= 0) {
      now = static_cast<std::time_t>(seconds);
    }
  }
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::optional<std::string> BuildCorrectedEdi(const Sounding& sounding, const SiteResult& result,
                                             const std::string& model_path, const std::string& date,
                                             CorrectedEdi& out) {
  if (!sounding.doc) return std::string("No adjustment to save: press \"Adjust !\" first");
  if (sounding.file_error) return sounding.file_error;
  // Nothing that is not a finite number goes into the file: a frequency of 0, say, gives an
  // infinite apparent resistivity, and a huge impedance divided by the root of a tiny factor a
  // long double beyond the largest double, which no reader would read back. Unknown variances and
  // errors (NaN) are written as EMPTY.
  for (std::size_t i = 0; i < result.rows.size(); ++i) {
    if (auto what = NotFinite(result.rows[i])) {
      return "Cannot write the corrected file: row " + std::to_string(i + 1) + " (" +
             FormatEdiValue(sounding.rows[i].freq, "?") + " Hz): " + *what +
             " is not a finite number; nothing written";
    }
  }
  // Nor a corrected impedance its readers would take for a placeholder: one written within a
  // millionth of the file's EMPTY value (or of 1.0E32), which the input's datum was not.
  for (std::size_t i = 0; i < result.rows.size(); ++i) {
    const CorrectedRow& r = result.rows[i];
    for (std::size_t c = 0; c < kComponents; ++c) {
      if (!r.known[c]) continue;
      for (const extended v : {r.z[c].re, r.z[c].im}) {
        const std::string word = FormatEdiValue(v, "");
        if (double back = 0;
            !StrToDouble(word, back) || !IsEdiPlaceholder(back, sounding.doc->empty))
          continue;
        return "Cannot write the corrected file: row " + std::to_string(i + 1) + " (" +
               FormatEdiValue(sounding.rows[i].freq, "?") + " Hz): the corrected Z" +
               kEdiComponents[c] + " (" + word + ") would read as the placeholder " +
               sounding.doc->EmptyWord() + " for a missing value; nothing written";
      }
    }
  }
  const bool scalar = result.method == CorrectionMethod::kScalar;
  CorrectionRecord record;
  record.program = ProgramVersion();
  record.date = date;
  record.edi_file = FileName(sounding.path);
  record.model_file = FileName(model_path);
  record.point = result.tie_point;
  record.points = result.points;
  record.period = result.tie_period;
  record.c = result.c;
  record.scalar = scalar;
  record.model_reference = result.reference_kind == ReferenceKind::kModel;
  if (!record.model_reference) record.reference = result.reference_name;
  if (sounding.tidied) record.text_changes = TidyLines(*sounding.tidied);
  if (scalar) {
    record.reference = result.reference_name;
    for (std::size_t m = 0; m < 2; ++m) {
      const ShiftFactor& f = result.factors[m].f;
      record.estimated[m] = result.factors[m].estimated;
      record.factor[m] = f.s;
      record.low[m] = f.low;
      record.high[m] = f.high;
      record.mode_overlap[m] = f.overlap;
    }
    record.overlap = ScalarOverlap(result);
  }
  out = ComposeCorrectedEdi(*sounding.doc, result.rows, record);
  return std::nullopt;
}

std::string CorrectedFileName(const std::string& input) {
  std::filesystem::path p(input);
  const std::string stem = p.stem().string();
  return p.replace_filename(stem + "_ss.edi").string();
}

}  // namespace ss
