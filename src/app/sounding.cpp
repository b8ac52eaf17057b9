// Reading a sounding for the correction.
#include "app/sounding.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/number_text.h"
#include "io/edi/edi_blocks.h"
#include "io/edi/edi_complete.h"

namespace ss {

namespace {

double Value(const EdiScratch& read, int i, int column) {
  return static_cast<double>(
      read.rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(column)]);
}

// Marks which components of each row read are data. A frequency that is a placeholder, or (when
// placeholders are refused) an impedance that is one, stops the reading with a message saying
// which components or rows are missing.
std::optional<std::string> MarkPlaceholders(const EdiScratch& read, const EdiDocument& doc,
                                            Placeholders placeholders,
                                            std::vector<TensorRow>& rows) {
  const int n = static_cast<int>(rows.size());
  std::array<int, 4> missing_rows{};
  int first_partial = 0;
  int first_partial_component = 0;
  for (int i = 1; i <= n; ++i) {
    if (IsEdiPlaceholder(Value(read, i, kColFreq), doc.empty)) {
      return "Frequency " + std::to_string(i) + " is a placeholder (" + doc.EmptyWord() +
             ") for a missing value; \"Tidy EDI\" leaves such rows out";
    }
    for (int c = 0; c < 4; ++c) {
      const bool placeholder = IsEdiPlaceholder(Value(read, i, kColZxxReal + 3 * c), doc.empty) ||
                               IsEdiPlaceholder(Value(read, i, kColZxxImag + 3 * c), doc.empty);
      rows[static_cast<std::size_t>(i - 1)].known[static_cast<std::size_t>(c)] = !placeholder;
      if (!placeholder) continue;
      ++missing_rows[static_cast<std::size_t>(c)];
      if (first_partial == 0) {
        first_partial = i;
        first_partial_component = c;
      }
    }
  }
  if (placeholders == Placeholders::kMarkUnknown || first_partial == 0) return std::nullopt;
  std::string absent;
  int partial = 0;  // the first component that is a placeholder in some rows but not all
  for (int c = 0; c < 4; ++c) {
    const int missing = missing_rows[static_cast<std::size_t>(c)];
    if (missing != n) {
      if (missing > 0 && partial == 0) partial = c + 1;
      continue;
    }
    absent += (absent.empty() ? "Z" : ", Z") + std::string(kEdiComponents[c]);
  }
  if (placeholders == Placeholders::kAbsentComponents) {
    const bool no_mode = missing_rows[1] == n && missing_rows[2] == n;
    if (no_mode) {
      return "The sounding has no " + absent + ": the file holds only placeholders (" +
             doc.EmptyWord() + ") for them, and the correction needs Zxy or Zyx";
    }
    if (partial == 0) return std::nullopt;
    for (int i = 1; i <= n; ++i) {
      if (!rows[static_cast<std::size_t>(i - 1)].known[static_cast<std::size_t>(partial - 1)]) {
        first_partial = i;
        break;
      }
    }
    return "Frequency " + std::to_string(first_partial) + " holds a placeholder (" +
           doc.EmptyWord() + ") for a missing Z" + kEdiComponents[partial - 1] +
           " value; \"Tidy EDI\" leaves such rows out";
  }
  if (!absent.empty()) {
    return "The sounding has no " + absent + ": the file holds only placeholders (" +
           doc.EmptyWord() + ") for " + (absent.size() > 3 ? "them" : "it") +
           ", and the correction needs all four components";
  }
  return "Frequency " + std::to_string(first_partial) + " holds a placeholder (" + doc.EmptyWord() +
         ") for a missing Z" + kEdiComponents[first_partial_component] +
         " value; \"Tidy EDI\" leaves such rows out";
}

bool Same(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::fabs(a - b) <= 1e-12 * std::fmax(std::fabs(a), std::fabs(b));
}

// The variances of the rows from the document's named blocks, or why the document's blocks do
// not hold the rows the positional reader took (so that no corrected file can be written from
// it): the blocks are found by name, and each row must hold the same frequency and impedances.
std::optional<std::string> TakeVariances(const EdiDocument& doc, std::vector<TensorRow>& rows) {
  std::vector<TensorRow> named;
  if (auto error = ReadTensorRows(doc, named)) {
    return "Cannot write the corrected file:" + *error + "; tidy the EDI file first";
  }
  if (named.size() != rows.size()) {
    return "Cannot write the corrected file: >FREQ holds " + std::to_string(named.size()) +
           " values, but " + std::to_string(rows.size()) +
           " frequencies were read; tidy the EDI file first";
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    bool same = Same(named[i].freq, rows[i].freq);
    for (std::size_t c = 0; c < kComponents; ++c) {
      same = same &&
             Same(static_cast<double>(named[i].z[c].re), static_cast<double>(rows[i].z[c].re)) &&
             Same(static_cast<double>(named[i].z[c].im), static_cast<double>(rows[i].z[c].im));
    }
    if (!same) {
      return "Cannot write the corrected file: the blocks named >FREQ and >ZXXR ... >ZYYI do not "
             "hold what \"Get MT  tensor\" read at frequency " +
             std::to_string(i + 1) + "; tidy the EDI file first";
    }
  }
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].var = named[i].var;
  return std::nullopt;
}

// Why the document's >ZROT block cannot go into a corrected file as it is, or nothing: the
// corrected file copies it, and its impedance blocks name it (ROT=ZROT), so it must hold the
// angle the reader took for every row, one value per frequency.
std::optional<std::string> CheckRotation(const EdiDocument& doc, const std::vector<double>& zrot) {
  const EdiBlock* block = doc.Find("ZROT");
  if (block == nullptr) return std::nullopt;
  std::string problem;
  if (block->values.size() != zrot.size()) {
    problem = "block >ZROT holds " + std::to_string(block->values.size()) + " values for " +
              std::to_string(zrot.size()) + " frequencies";
  } else {
    for (std::size_t i = 0; i < zrot.size() && problem.empty(); ++i) {
      const EdiValue& v = block->values[i];
      if (v.kind == EdiValueKind::kNotANumber || !Same(v.number, zrot[i])) {
        problem = "block >ZROT does not hold the angle \"Get MT  tensor\" read at frequency " +
                  std::to_string(i + 1);
      }
    }
  }
  if (problem.empty()) return std::nullopt;
  // A comma between digits ("30,0") is read as two values: a decimal comma, most likely.
  const TextLines& lines = doc.lines();
  for (std::size_t l = block->header + 1; l < block->end; ++l) {
    const std::string& line = lines[l];
    for (std::size_t c = 1; c + 1 < line.size(); ++c) {
      if (line[c] == ',' && std::isdigit(static_cast<unsigned char>(line[c - 1])) != 0 &&
          std::isdigit(static_cast<unsigned char>(line[c + 1])) != 0) {
        problem += " (line " + std::to_string(l + 1) + " has a comma between digits, which " +
                   "separates two values: a decimal comma?)";
        l = block->end - 1;
        break;
      }
    }
  }
  return "Cannot write the corrected file: " + problem +
         ", so it would lose the rotation angles the impedances are given in; correct the block "
         "first";
}

}  // namespace

std::optional<std::string> ReadSounding(std::shared_ptr<const TextLines> text,
                                        Placeholders placeholders, Sounding& out) {
  auto read = std::make_shared<EdiScratch>();
  if (auto error = ReadEdiImpedances(*text, *read)) return error;
  auto doc = std::make_shared<const EdiDocument>(ParseEdiDocument(text));
  const int n = std::clamp(read->nfreq, 0, kMaxRows);
  std::vector<TensorRow> rows(static_cast<std::size_t>(n));
  std::vector<double> zrot(rows.size());
  for (int i = 1; i <= n; ++i) {
    TensorRow& row = rows[static_cast<std::size_t>(i - 1)];
    row.freq = Value(*read, i, kColFreq);
    for (int c = 0; c < kComponents; ++c) {
      row.z[static_cast<std::size_t>(c)] =
          MakeComplex(Value(*read, i, kColZxxReal + 3 * c), Value(*read, i, kColZxxImag + 3 * c));
      row.var[static_cast<std::size_t>(c)] = Value(*read, i, kColZxxVar + 3 * c);
    }
    zrot[static_cast<std::size_t>(i - 1)] = Value(*read, i, kColRot);
    row.zrot = IsEdiPlaceholder(Value(*read, i, kColRot), doc->empty) ? std::nan("")
                                                                      : Value(*read, i, kColRot);
  }
  if (auto error = MarkPlaceholders(*read, *doc, placeholders, rows)) return error;
  out.file_error = TakeVariances(*doc, rows);
  if (!out.file_error) out.file_error = CheckRotation(*doc, zrot);
  out.nfreq = read->nfreq;
  out.rows = std::move(rows);
  out.zrot = std::move(zrot);
  out.text = std::move(text);
  out.doc = std::move(doc);
  out.read = std::move(read);
  return std::nullopt;
}

TidyRecord RecordOfTidy(const TidiedEdi& tidied) {
  TidyRecord r;
  r.rows = tidied.rows;
  r.rows_before = tidied.rows + static_cast<int>(tidied.dropped.size());
  r.dropped = tidied.dropped;
  r.partial = tidied.partial;
  const auto text = tidied.report.find_first_not_of(' ');
  r.report = text == std::string::npos ? std::string() : tidied.report.substr(text);
  return r;
}

std::optional<std::string> PlaceholderReadAsData(const Sounding& s) {
  if (!s.doc || !s.read) return std::nullopt;
  const int n = std::clamp(s.nfreq, 0, kMaxRows);
  for (int i = 1; i <= n; ++i) {
    for (int column = 0; column < kEdiColumns; ++column) {
      // The values of a component marked unknown are placeholders read as such, not as data.
      const int component = column >= kColZxxReal ? (column - kColZxxReal) / 3 : -1;
      if (component >= 0 && static_cast<std::size_t>(i) <= s.rows.size() &&
          !s.rows[static_cast<std::size_t>(i - 1)].known[static_cast<std::size_t>(component)]) {
        continue;
      }
      const double v = Value(*s.read, i, column);
      if (!IsEdiPlaceholder(v, s.doc->empty)) continue;
      return "frequency " + std::to_string(i) + " holds the placeholder " + NumberText(v) +
             " for a missing value, which the reader would take as data";
    }
  }
  return std::nullopt;
}

}  // namespace ss
