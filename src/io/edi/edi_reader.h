// Reader of the impedance part of an EDI sounding, working on the lines of the EDI text view.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "core/numconv.h"
#include "core/workspace.h"
#include "io/text_lines.h"

namespace ss {

// Columns of the scratch table, in the order the blocks are read.
enum EdiColumn : int {
  kColFreq = 0,
  kColRot,
  kColZxxReal,
  kColZxxImag,
  kColZxxVar,
  kColZxyReal,
  kColZxyImag,
  kColZxyVar,
  kColZyxReal,
  kColZyxImag,
  kColZyxVar,
  kColZyyReal,
  kColZyyImag,
  kColZyyVar,
};
constexpr int kEdiColumns = 14;

struct EdiScratch {
  int nfreq = 0;  // the count as read; may be 0 or negative, then no row is filled
  std::array<std::array<extended, kEdiColumns>, kMaxRows + 1> rows{};  // rows 1..150
};

// Reads the count line, the frequency block, the rotation block and the twelve impedance blocks
// in their fixed positional layout. Returns the reader's status message on failure (out is then
// partly filled and must not be used), nothing on success. Never reads past the last line.
std::optional<std::string> ReadEdiImpedances(const TextLines& lines, EdiScratch& out);

}  // namespace ss
