// Composition of the complete corrected EDI file from the document of the sounding's text.
#include "io/edi/edi_complete.h"

#include <cmath>
#include <map>

#include "io/edi/edi_format.h"

namespace ss {

namespace {

// The file names and the date go into free text: nothing in them may start another line.
std::string OneLine(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return s;
}

std::string ComplexText(const complex& c) {
  return FormatFullPrecision(static_cast<double>(c.re)) + " " +
         FormatFullPrecision(static_cast<double>(c.im));
}

// The lines every record begins with: who corrected the file and when, the sounding, and what
// was done to its text before it was read.
TextLines RecordHead(const CorrectionRecord& r) {
  TextLines lines = {
      "Static shift corrected by " + OneLine(r.program) + " on " + OneLine(r.date),
      "MT sounding: " + OneLine(r.edi_file),
  };
  for (const auto& change : r.text_changes) lines.push_back(OneLine(change));
  return lines;
}

TextLines ScalarRecord(const CorrectionRecord& r, const std::string& indent) {
  auto factor = [&r](std::size_t m) {
    if (!r.estimated[m]) {
      return std::string("not estimated (the sounding holds no ") + (m == 0 ? "xy" : "yx") +
             " data; that mode is left as it is)";
    }
    // A factor taken over fewer periods than the others says over how many.
    const std::string over = r.mode_overlap[m] < r.overlap
                                 ? ", over " + std::to_string(r.mode_overlap[m]) + " of them"
                                 : std::string();
    return FormatEdiValue(r.factor[m], "unknown") + " (95% interval " +
           FormatEdiValue(r.low[m], "unknown") + " to " + FormatEdiValue(r.high[m], "unknown") +
           over + ")";
  };
  TextLines lines = RecordHead(r);
  lines.insert(
      lines.end(),
      {
          "Reference: " + OneLine(r.reference),
          // One line of the record, broken only in the source.
          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
          "Method: scalar shift factors per mode (measured rho = s x undistorted rho), the median "
          "of",
          "log10(rho / reference) over the " + std::to_string(r.overlap) +
              " periods where the reference exists, with a bootstrap interval:",
          "  s_xy = " + factor(0),
          "  s_yx = " + factor(1),
          "Corrected impedances: ZXX and ZXY divided by sqrt(s_xy), ZYX and ZYY by sqrt(s_yx);",
          "variances divided by s of their row; phases unchanged; apparent resistivities "
          "recomputed.",
      });
  for (auto& line : lines) line.insert(0, indent);
  return lines;
}

TextLines InfoRecord(const CorrectionRecord& r, const std::string& indent) {
  if (r.scalar) return ScalarRecord(r, indent);
  TextLines lines = RecordHead(r);
  lines.insert(
      lines.end(),
      {
          r.model_reference ? "TDEM model: " + OneLine(r.model_file)
                            : "Reference: " + OneLine(r.reference),
          "Tied to the model's response at TDEM point " + std::to_string(r.point) + " of " +
              std::to_string(r.points) + " (period " + FormatEdiValue(r.period, "unknown") + " s)",
          "Corrected impedances Z' = Z C, with Z = [ZXX ZXY; ZYX ZYY] and C below, one row per",
          "line, each entry as its real and imaginary part:",
          "  C row 1: " + ComplexText(r.c[0][0]) + "   " + ComplexText(r.c[0][1]),
          "  C row 2: " + ComplexText(r.c[1][0]) + "   " + ComplexText(r.c[1][1]),
          "Variances: var(Z'_rj) = var(Z_r1) |C_1j|^2 + var(Z_r2) |C_2j|^2; apparent resistivities",
          "and phases recomputed from Z'.",
      });
  for (auto& line : lines) line.insert(0, indent);
  return lines;
}

// The blanks that begin a line, or two when the line has none.
std::string IndentOf(std::string_view line) {
  const std::size_t n = line.find_first_not_of(" \t");
  if (n == 0 || n == std::string_view::npos) return "  ";
  return std::string(line.substr(0, n));
}

bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// The value of a corrected block at a row, or nothing when the block is not one the correction
// rewrites.
struct Rewrite {
  bool rewritten = false;
  bool left_out = false;
};

Rewrite Classify(const EdiBlock& b) {
  switch (b.kind.role) {
    case EdiBlockRole::kImpedance:
    case EdiBlockRole::kImpedanceVariance:
    case EdiBlockRole::kResistivity:
    case EdiBlockRole::kPhase:
      return {true, false};
    case EdiBlockRole::kDerivedFromZ:
      return {false, true};
    default:
      return {};
  }
}

extended CorrectedValue(const EdiBlockKind& kind, const CorrectedRow& row) {
  const int c = kind.component;
  switch (kind.role) {
    case EdiBlockRole::kImpedance:
      return kind.part == 0 ? row.z[c].re : row.z[c].im;
    case EdiBlockRole::kImpedanceVariance:
      return row.var[c];
    case EdiBlockRole::kResistivity:
    case EdiBlockRole::kPhase: {
      const bool rho = kind.role == EdiBlockRole::kResistivity;
      if (kind.spread == EdiSpread::kNone) return rho ? row.rho[c] : row.phase[c];
      const extended err = rho ? row.rho_err[c] : row.phase_err[c];
      return kind.spread == EdiSpread::kVariance ? err * err : err;
    }
    default:
      return 0;
  }
}

}  // namespace

std::optional<std::string> ReadTensorRows(const EdiDocument& doc, std::vector<TensorRow>& rows) {
  rows.clear();
  const EdiBlock* freq = doc.Find("FREQ");
  if (freq == nullptr) return std::string("no >FREQ block");
  const std::size_t n = freq->values.size();
  auto check = [&](const EdiBlock* b, const std::string& name) -> std::optional<std::string> {
    if (b->values.size() != n) {
      return "block >" + name + " holds " + std::to_string(b->values.size()) + " values for " +
             std::to_string(n) + " frequencies";
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (b->values[i].kind == EdiValueKind::kNotANumber) {
        return "block >" + name + ", value " + std::to_string(i + 1) + " \"" + b->values[i].text +
               "\" is not a number";
      }
    }
    return std::nullopt;
  };
  if (auto error = check(freq, "FREQ")) return error;
  const EdiBlock* parts[kComponents][3] = {};
  for (int c = 0; c < kComponents; ++c) {
    for (int p = 0; p < 3; ++p) {
      const std::string name = kPositionalBlocks[PositionalIndex(c, p)];
      parts[c][p] = doc.Find(name);
      if (parts[c][p] == nullptr) {
        if (p == 2) continue;
        return "no >" + name + " block";
      }
      if (auto error = check(parts[c][p], name)) return error;
    }
  }
  rows.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    TensorRow& row = rows[i];
    const EdiValue& f = freq->values[i];
    row.freq = f.missing() ? std::nan("") : f.number;
    for (int c = 0; c < kComponents; ++c) {
      const EdiValue& re = parts[c][0]->values[i];
      const EdiValue& im = parts[c][1]->values[i];
      row.known[c] = !re.missing() && !im.missing();
      row.z[c] = MakeComplex(re.number, im.number);
      row.var[c] = std::nan("");
      if (parts[c][2] != nullptr && !parts[c][2]->values[i].missing()) {
        row.var[c] = parts[c][2]->values[i].number;
      }
    }
  }
  return std::nullopt;
}

CorrectedEdi ComposeCorrectedEdi(const EdiDocument& doc, const std::vector<CorrectedRow>& rows,
                                 const CorrectionRecord& record) {
  CorrectedEdi out;
  const TextLines& lines = doc.lines();
  const std::size_t n = rows.size();
  const std::string empty = doc.EmptyWord();

  // Lines to write before a given line of the input: the record at the end of >INFO (before its
  // trailing blank lines), or in a new >INFO section after >HEAD; the correction's comment line
  // before the first data block.
  std::map<std::size_t, TextLines> before;
  if (const EdiSection* info = doc.Section("INFO")) {
    std::size_t at = info->end;
    while (at > info->line + 1 && IsBlankLine(lines[at - 1])) --at;
    // Written as indented as the notes before it.
    before[at] = InfoRecord(record, at > info->line + 1 ? IndentOf(lines[at - 1]) : "  ");
  } else {
    const TextLines record_lines = InfoRecord(record, "  ");
    const EdiSection* head = doc.Section("HEAD");
    std::size_t at = head != nullptr ? head->end : 0;
    while (head != nullptr && at > head->line + 1 && IsBlankLine(lines[at - 1])) --at;
    TextLines& added = before[at];
    added.push_back(">INFO");
    added.insert(added.end(), record_lines.begin(), record_lines.end());
  }
  if (record.scalar) {
    before[doc.head_end].push_back(">!****STATIC SHIFT CORRECTED: scalar factors****!");
  } else {
    before[doc.head_end].push_back(">!****STATIC SHIFT CORRECTED: TDEM point " +
                                   std::to_string(record.point) + " of " +
                                   std::to_string(record.points) + "****!");
  }

  auto emit_before = [&](std::size_t i) {
    const auto it = before.find(i);
    if (it != before.end()) out.lines.insert(out.lines.end(), it->second.begin(), it->second.end());
  };

  // Resistivities and phases are recomputed in the frame of the impedances; where the file gives
  // them in other angles (RHOROT differing from ZROT) they are left out rather than mislabelled.
  bool other_frame = false;
  const EdiBlock* zrot = doc.Find("ZROT");
  const EdiBlock* rhorot = doc.Find("RHOROT");
  if (zrot != nullptr && rhorot != nullptr && zrot->values.size() == rhorot->values.size()) {
    for (std::size_t r = 0; r < zrot->values.size(); ++r) {
      other_frame = other_frame || zrot->values[r].number != rhorot->values[r].number;
    }
  }

  std::vector<std::string> words;
  std::vector<std::string_view> views;
  // The spectra are those of the fields as measured, which the corrected impedances no longer
  // match: their sections and blocks are left out.
  std::vector<std::pair<std::size_t, std::size_t>> spectra_sections;
  for (const auto& s : doc.sections) {
    if (s.name == "=SPECTRASECT") spectra_sections.emplace_back(doc.SectionFirstLine(s), s.end);
  }
  int spectra_blocks = 0;
  auto on_line = [&](std::size_t i, bool block) {
    emit_before(i);
    for (const auto& [first, end] : spectra_sections) {
      if (i >= first && i < end) return;
    }
    if (!block) out.lines.emplace_back(StripCr(lines[i]));
  };
  auto on_block = [&](const EdiBlock& b) {
    if (b.kind.role == EdiBlockRole::kSpectra) {
      ++spectra_blocks;
      return;
    }
    const Rewrite how = Classify(b);
    if (how.left_out) {
      out.left_out.push_back(">" + b.name + " (computed from Z)");
      return;
    }
    if (other_frame &&
        (b.kind.role == EdiBlockRole::kResistivity || b.kind.role == EdiBlockRole::kPhase)) {
      out.left_out.push_back(">" + b.name + " (RHOROT differs from ZROT)");
      return;
    }
    if (b.values.size() != n) {
      out.left_out.push_back(">" + b.name + " (" + std::to_string(b.values.size()) + " values)");
      return;
    }
    for (std::size_t l = b.first; l < b.header; ++l) out.lines.emplace_back(StripCr(lines[l]));
    out.lines.push_back(HeaderWithCount(lines[b.header], static_cast<int>(b.values.size()), true));
    if (!how.rewritten) {
      for (std::size_t l = b.header + 1; l < b.end; ++l) out.lines.emplace_back(StripCr(lines[l]));
      return;
    }
    for (std::size_t l : b.comment_lines) out.lines.emplace_back(StripCr(lines[l]));
    words.clear();
    for (std::size_t r = 0; r < n; ++r) {
      const extended v = CorrectedValue(b.kind, rows[r]);
      const bool known = rows[r].known[b.kind.component];
      words.push_back(known ? FormatEdiValue(v, empty) : empty);
    }
    views.assign(words.begin(), words.end());
    AppendValueLines(views, out.lines);
  };
  WalkEdiDocument(doc, 0, on_line, on_block);
  emit_before(doc.end_line);
  if (spectra_blocks > 0) {
    out.left_out.push_back(">=SPECTRASECT and its " + std::to_string(spectra_blocks) +
                           " >SPECTRA blocks (the spectra of the fields as measured)");
  }
  out.lines.push_back(">END");
  return out;
}

}  // namespace ss
