// The complete corrected file from the snapshot of an adjustment.
#include "app/corrected_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

#include "correction/correction.h"
#include "io/edi/edi_document.h"
#include "io/edi/edi_format.h"
#include "io/edi/edi_reader.h"

#ifndef STATICSHIFT_VERSION
#define STATICSHIFT_VERSION "unknown"
#endif

namespace ss {

namespace {

bool Same(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::fabs(a - b) <= 1e-12 * std::fmax(std::fabs(a), std::fabs(b));
}

std::string FileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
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

namespace {

// The first value of a known component that is not finite (or an infinite spread), named. The
// phase of a finite Z' is finite and its error at most 90 degrees, so phases need no check (and
// are not computed for a file without phase blocks).
std::optional<std::string> NotFinite(const CorrectedRow& r) {
  for (std::size_t c = 0; c < kComponents; ++c) {
    if (!r.known[c]) continue;
    const auto z = [c] { return std::string("Z") + kEdiComponents[c]; };
    if (!std::isfinite(r.z[c].re) || !std::isfinite(r.z[c].im)) return "the corrected " + z();
    if (!std::isfinite(r.rho[c])) return "the apparent resistivity of " + z();
    for (const extended spread : {r.var[c], r.rho_err[c]}) {
      if (std::isinf(spread)) return "an error of " + z();
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> BuildCorrectedEdi(const CorrectionSnapshot& s, const std::string& date,
                                             CorrectedEdi& out) {
  if (!s.edi_text) return std::string(" No adjustment to save: press \"Adjust !\" first");
  std::shared_ptr<const EdiDocument> parsed = s.edi_doc;
  if (!parsed) parsed = std::make_shared<const EdiDocument>(ParseEdiDocument(s.edi_text));
  const EdiDocument& doc = *parsed;
  std::vector<TensorRow> rows;
  if (auto error = ReadTensorRows(doc, rows)) {
    return " Cannot write the corrected file:" + *error + "; tidy the EDI file first";
  }
  // The rows the correction was computed from are what the positional reader takes from the
  // same text; the blocks found by name must hold them, row for row.
  std::shared_ptr<const EdiScratch> read = s.edi_read;
  if (!read) {
    auto again = std::make_shared<EdiScratch>();
    if (auto error = ReadEdiImpedances(*s.edi_text, *again)) {
      return " Cannot write the corrected file:" + *error;
    }
    read = std::move(again);
  }
  if (rows.size() != static_cast<std::size_t>(read->nfreq)) {
    return " Cannot write the corrected file: >FREQ holds " + std::to_string(rows.size()) +
           " values, but " + std::to_string(read->nfreq) +
           " frequencies were read; tidy the EDI file first";
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& as_read = read->rows[i + 1];
    bool same = Same(rows[i].freq, static_cast<double>(as_read[kColFreq]));
    for (int c = 0; c < kComponents; ++c) {
      const complex z = rows[i].z[c];
      const auto column = static_cast<std::size_t>(PositionalIndex(c, 0));
      same = same && Same(static_cast<double>(z.re), static_cast<double>(as_read[column])) &&
             Same(static_cast<double>(z.im), static_cast<double>(as_read[column + 1]));
    }
    if (!same) {
      return " Cannot write the corrected file: the blocks named >FREQ and >ZXXR ... >ZYYI do not "
             "hold what \"Get MT  tensor\" read at frequency " +
             std::to_string(i + 1) + "; tidy the EDI file first";
    }
  }
  std::vector<CorrectedRow> corrected;
  corrected.reserve(rows.size());
  const std::array<extended, 2> left =
      s.scalar ? std::array<extended, 2>{1 / std::sqrt(static_cast<extended>(s.factor[0])),
                                         1 / std::sqrt(static_cast<extended>(s.factor[1]))}
               : std::array<extended, 2>{1, 1};
  const bool phase_blocks =
      std::any_of(doc.blocks.begin(), doc.blocks.end(),
                  [](const EdiBlock& b) { return b.kind.role == EdiBlockRole::kPhase; });
  const Phases phases = phase_blocks ? Phases::kWith : Phases::kWithout;
  for (const TensorRow& row : rows) corrected.push_back(CorrectRow(row, s.c, left, phases));
  // Nothing that is not a finite number goes into the file: a frequency of 0, say, gives an
  // infinite apparent resistivity. Unknown variances and errors (NaN) are written as EMPTY.
  for (std::size_t i = 0; i < corrected.size(); ++i) {
    if (auto what = NotFinite(corrected[i])) {
      return " Cannot write the corrected file: row " + std::to_string(i + 1) + " (" +
             FormatEdiValue(rows[i].freq, "?") + " Hz): " + *what +
             " is not a finite number; nothing written";
    }
  }
  CorrectionRecord record;
  record.program = ProgramVersion();
  record.date = date;
  record.edi_file = FileName(s.edi_path);
  record.model_file = FileName(s.model_path);
  record.point = s.point;
  record.points = s.points;
  record.period = s.period;
  record.c = s.c;
  record.scalar = s.scalar;
  record.reference = s.reference;
  record.factor = s.factor;
  record.low = s.low;
  record.high = s.high;
  record.overlap = s.overlap;
  out = ComposeCorrectedEdi(doc, corrected, record);
  return std::nullopt;
}

std::string CorrectedFileName(const std::string& input) {
  std::filesystem::path p(input);
  const std::string stem = p.stem().string();
  return p.replace_filename(stem + "_ss.edi").string();
}

}  // namespace ss
