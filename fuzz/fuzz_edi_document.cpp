// The EDI document parser, tidy and the conversions from spectra and from resistivity and phase
// on any text. Tidy must be stable: tidying its own text gives that text back; the document read
// with the positional reader's words must be the document read alone.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "fuzz_check.h"
#include "io/edi/edi_complete.h"
#include "io/edi/edi_convert.h"
#include "io/edi/edi_document.h"
#include "io/edi/edi_reader.h"
#include "io/edi/edi_tidy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ss;
  const TextLines lines = SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto shared = std::make_shared<const TextLines>(lines);
  const EdiDocument doc = ParseEdiDocument(shared);
  // With the words the positional reader converted first, the document reads the same.
  EdiScratch scratch;
  (void)ReadEdiImpedances(lines, scratch);
  const EdiDocument helped = ParseEdiDocument(shared, &scratch.words);
  fuzz::Check(helped.blocks.size() == doc.blocks.size(), "the reader's words change the blocks");
  for (std::size_t b = 0; b < doc.blocks.size(); ++b) {
    const auto& x = doc.blocks[b].values;
    const auto& y = helped.blocks[b].values;
    fuzz::Check(x.size() == y.size(), "the reader's words change a block's values");
    for (std::size_t i = 0; i < x.size(); ++i) {
      fuzz::Check(x[i].text == y[i].text && x[i].kind == y[i].kind &&
                      std::memcmp(&x[i].number, &y[i].number, sizeof(double)) == 0,
                  "the reader's words change the value " + x[i].text);
    }
  }
  TransferFunction transfer;
  (void)SpectraToImpedances(doc, transfer);
  (void)ResistivityPhaseToImpedances(doc, transfer);
  std::vector<TensorRow> rows;
  (void)ReadTensorRows(doc, rows);

  TidiedEdi once;
  if (TidyEdi(lines, once)) return 0;
  TidiedEdi twice;
  if (auto error = TidyEdi(once.lines, twice)) fuzz::Fail("tidy refuses its own text:" + *error);
  fuzz::Check(twice.lines == once.lines, "tidy twice differs from tidy once");
  fuzz::Check(twice.rows == once.rows, "tidy twice keeps another number of rows");
  return 0;
}
