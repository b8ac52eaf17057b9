// A sounding read for the correction, by the window's "Get MT  tensor" and by the command line
// alike: the text, its EDI document, what the positional reader took from it, and the rows the
// correction works on.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/tensor.h"
#include "io/edi/edi_document.h"
#include "io/edi/edi_reader.h"
#include "io/edi/edi_tidy.h"
#include "io/text_lines.h"

namespace ss {

// What the reader does with an impedance that is a placeholder for a missing number (the file's
// EMPTY value or 1.0E32): refuse the text, saying which components or rows are missing; take it
// and mark the component unknown (the command line's curves and scalar method); or take only
// components that are placeholders in every row (resistivity and phase of xy and yx only, a CSAMT
// file with Zxy only, which the window corrects by the scalar method) and refuse a placeholder
// among data, which "Tidy EDI" leaves out with its row.
enum class Placeholders { kRefuse, kMarkUnknown, kAbsentComponents };

// What "Tidy EDI" changed in a text before it was read, for the record of the corrected file.
struct TidyRecord {
  int rows_before = 0;              // rows of the text as given
  int rows = 0;                     // rows written
  std::vector<DroppedRow> dropped;  // rows left out, and what they lacked
  std::vector<DroppedRow> partial;  // rows kept with placeholders for what they lacked
  std::string report;               // the tidy's report, without its leading blank
};

// The record of a tidy.
TidyRecord RecordOfTidy(const TidiedEdi& tidied);

struct Sounding {
  std::string path;                        // the file it was read from, when known
  std::shared_ptr<const TextLines> text;   // the text read
  std::shared_ptr<const EdiDocument> doc;  // its structure, parsed once
  std::shared_ptr<const EdiScratch> read;  // what the positional reader took from it
  int nfreq = 0;                           // the count as read (0 or below: no row)
  // Rows 1..nfreq as entries 0..nfreq-1: frequencies and impedances as the reader took them,
  // rounded to double; components that are placeholders marked unknown; the variances of the
  // named .VAR blocks (NaN where the file holds a placeholder or no such block).
  std::vector<TensorRow> rows;
  std::vector<double> zrot;  // degrees, as read
  // Why no corrected file can be written from the document (its blocks named >FREQ and >ZXXR
  // ... >ZYYI do not hold what the reader took, or cannot be read by name; its >ZROT block does
  // not hold one angle per row as the reader took them), or nothing.
  std::optional<std::string> file_error;
  // What tidying changed in the text before it was read; nothing when it was read as given.
  std::optional<TidyRecord> tidied;
};

// Reads text with the positional reader ("Get MT  tensor"), marks placeholders as placeholders
// says, and parses the document; each row carries its rotation angle (NaN for a placeholder).
// Returns the message that stops the reading (the reader's own, or one naming a placeholder it
// would not take); out is complete only on success.
std::optional<std::string> ReadSounding(std::shared_ptr<const TextLines> text,
                                        Placeholders placeholders, Sounding& out);

// A note naming the first value the reader took that is a placeholder for a missing number,
// which the text should be tidied for; nothing when every value read is data or belongs to a
// component marked unknown.
std::optional<std::string> PlaceholderReadAsData(const Sounding& sounding);

}  // namespace ss
