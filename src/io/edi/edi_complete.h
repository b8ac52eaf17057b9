// The complete corrected EDI file: the sounding's own file with its impedances corrected and
// everything else kept true.
//
// Values the correction does not change (frequencies, rotation angles, tipper, coherencies and
// every other kept block) are written exactly as the input text has them. The corrected
// impedances and their propagated variances are written with seven significant digits, and so
// are the apparent resistivity and phase blocks (with their errors) that the input holds, now
// recomputed from the corrected impedances. Blocks computed from Z that are not recomputed
// (ZSTRIKE, ZSKEW, ZELLIP, the phase tensor...), blocks that do not hold one value per
// frequency and the spectra section (the fields as measured) are left out. Every data block header
// carries "//n". The >INFO section records what was done, the correction matrix C in full precision
// among it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/tensor.h"
#include "io/edi/edi_document.h"
#include "io/text_lines.h"

namespace ss {

// What the correction was, for the file's >INFO record.
struct CorrectionRecord {
  std::string program;     // program name and version: "staticshift 0.1.0"
  std::string date;        // UTC: "2026-12-17T02:30:00Z"
  std::string edi_file;    // the sounding's file name
  std::string model_file;  // the layered model's file name
  // The tensor tie against another reference than a layered model's file (a model inverted from
  // TEM transients): reference names it instead of model_file.
  bool model_reference = true;
  int point = 0;      // tied at TDEM point K ...
  int points = 0;     // ... of M
  double period = 0;  // s, the period of point K
  Matrix2 c{};        // Z' = Z·C
  // The scalar method instead: the electric-field rows divided by sqrt(s) of their mode, with the
  // factors estimated over the overlap with the reference and their 95% intervals.
  bool scalar = false;
  std::string reference;  // what the factors were estimated against: "TEM data: x.tem ..."
  std::array<bool, 2> estimated{true, true};  // false: the sounding holds no data of that mode
  std::array<double, 2> factor{};             // s_xy, s_yx
  std::array<double, 2> low{}, high{};
  std::array<int, 2> mode_overlap{};  // periods each factor was estimated over
  int overlap = 0;  // periods of the sounding where the reference exists: the most of any factor
  // What was done to the text before it was read (it was tidied: rows kept and left out, and
  // why), one line each; empty when it was read as given.
  std::vector<std::string> text_changes;
};

// The tensors of a document, one row per value of its >FREQ block: frequency, the eight
// impedance blocks (each must hold one value per frequency) and the four .VAR blocks when
// present (NaN variances without them). Placeholders are marked unknown. Returns a message when
// a block is missing, holds another number of values or a word that is not a number.
std::optional<std::string> ReadTensorRows(const EdiDocument& doc, std::vector<TensorRow>& rows);

struct CorrectedEdi {
  TextLines lines;
  // Blocks left out, with the reason: ">ZSTRIKE (computed from Z)", ">TXR.EXP (19 values)".
  std::vector<std::string> left_out;
};

// Composes the corrected file from the document and its corrected rows (one per row of
// ReadTensorRows, in the same order). Unknown values are written as the file's EMPTY word.
CorrectedEdi ComposeCorrectedEdi(const EdiDocument& doc, const std::vector<CorrectedRow>& rows,
                                 const CorrectionRecord& record);

}  // namespace ss
