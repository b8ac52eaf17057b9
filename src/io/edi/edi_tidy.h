// "Tidy EDI": rewrites an EDI file as written in the field into the narrow positional layout that
// "Get MT  tensor" reads, carrying the same numbers.
//
// The tidied text is the file's head (everything before its first data block) with its NFREQ=
// line written as "NFREQ= n"; then the frequency, rotation and twelve impedance blocks in the
// reader's order, each group introduced by the comment line the corrected-blocks writer uses;
// then the file's other data blocks; then ">END". Values are the words of the file, not
// reformatted numbers. Rows are ordered by decreasing frequency; rows with a missing frequency,
// rotation angle or impedance value are left out. Every other block that holds one value per
// frequency is reordered and cut the same way, so that no value ever lands beside another
// frequency; a block holding another number of values is left out (SPECTRA blocks, which carry
// their own frequency, are kept as written).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "io/text_lines.h"

namespace ss {

// A row left out of the tidied text, and why.
struct DroppedRow {
  std::string frequency;                // the frequency as written, or "row N" when it is missing
  std::vector<std::string> components;  // what was missing: "FREQ", "ZROT", "ZXX" ... "ZYY"
};

// Which rows tidy keeps: only complete ones (what "Get MT  tensor" reads: a missing value of a
// component the sounding has leaves its row out), or every row of which something can be used (a
// frequency, a rotation angle and at least one component: the other components' missing values
// stay placeholders), for readers that mark placeholders unknown.
enum class TidyRows { kComplete, kAnyComponent };

struct TidiedEdi {
  TextLines lines;                  // the tidied text
  std::string report;               // one status line saying what changed
  int rows = 0;                     // rows written
  std::vector<DroppedRow> dropped;  // rows left out for a missing value, in file order
  std::vector<DroppedRow> partial;  // TidyRows::kAnyComponent: rows kept with missing components
  bool reordered = false;           // rows were not in order of decreasing frequency
  bool rotation_added = false;      // no ZROT block: rotation angles of 0 written
  std::vector<std::string> variances_added;   // .VAR blocks absent from the file, written as 0
  int variances_replaced = 0;                 // NaN/INF variances written as the file's EMPTY value
  bool count_line_added = false;              // the head had no NFREQ= line
  double rotation_min = 0, rotation_max = 0;  // range of the rotation angles written
  std::string converted_from;  // what the impedances were computed from, when the file had none
  std::vector<std::string> absent_components;  // "ZXX"...: no values at all, written as EMPTY
  // Other blocks left out because their number of values differs from the frequency count:
  // ">NAME (m values)".
  std::vector<std::string> left_out;
  // Other blocks left out because a value begins with ">" or "!" and would read as a marker or a
  // comment once laid out anew: ">NAME".
  std::vector<std::string> left_out_unsafe;
  // Text of a head line that followed its NFREQ= and would read as a marker on a line of its
  // own (">END..."), left out.
  std::vector<std::string> head_text_left_out;
};

// Tidies the lines of an EDI file. Returns a message (beginning with a blank, or the reader's
// "(no EDI file is loaded ?)" for an empty text) when the file cannot be tidied: no impedance
// blocks, a block whose number of values differs from the frequency count, a value that is not a
// number, no complete row, or more rows than the reader takes. out is complete only on success.
std::optional<std::string> TidyEdi(const TextLines& lines, TidiedEdi& out,
                                   TidyRows rows = TidyRows::kComplete);

}  // namespace ss
