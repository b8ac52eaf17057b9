// The complete corrected EDI file of an adjustment: what "Adjust !" corrected is kept as a
// snapshot, so that the file can be written later, by the window's Save or by the CLI, even after
// other files were loaded.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/tensor.h"
#include "io/edi/edi_complete.h"
#include "io/text_lines.h"

namespace ss {

struct EdiDocument;
struct EdiScratch;

struct CorrectionSnapshot {
  std::shared_ptr<const TextLines> edi_text;  // the text "Get MT  tensor" read
  // That text's structure and what the positional reader took from it, when known (else the
  // file is composed from the text alone).
  std::shared_ptr<const EdiDocument> edi_doc;
  std::shared_ptr<const EdiScratch> edi_read;
  std::string edi_path;    // where it was loaded from
  std::string model_path;  // the model "Get TDEM model" read
  int point = 0;           // tied at TDEM point K ...
  int points = 0;          // ... of M
  double period = 0;       // s, at point K
  Matrix2 c{};             // Z' = Z·C
  // The scalar method: rows scaled by 1/sqrt(s) of their mode (C is then the identity).
  bool scalar = false;
  std::string reference;  // what the factors were estimated against
  std::array<double, 2> factor{1, 1}, low{1, 1}, high{1, 1};
  int overlap = 0;
};

// The program and version written into the files it makes: "staticshift 0.1.0".
std::string ProgramVersion();

// The current time in UTC as "2026-12-17T02:30:00Z"; SOURCE_DATE_EPOCH (seconds), when set,
// fixes it so that a run can be repeated byte for byte.
std::string CorrectionDate();

// Composes the complete corrected file of the snapshot, dated date. Returns a message (beginning
// with a blank) when the text's blocks cannot be found by name or do not hold what the
// positional reader read, so that the correction cannot be tied to them row by row.
std::optional<std::string> BuildCorrectedEdi(const CorrectionSnapshot& s, const std::string& date,
                                             CorrectedEdi& out);

// The name the window proposes for the corrected file of input: "<stem>_ss.edi" beside it.
std::string CorrectedFileName(const std::string& input);

}  // namespace ss
