// The EDI document parser, tidy and the conversions from spectra and from resistivity and phase
// on any text. Tidy must be stable: tidying its own text gives that text back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fuzz_check.h"
#include "io/edi/edi_complete.h"
#include "io/edi/edi_convert.h"
#include "io/edi/edi_document.h"
#include "io/edi/edi_tidy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ss;
  const TextLines lines = SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto shared = std::make_shared<const TextLines>(lines);
  const EdiDocument doc = ParseEdiDocument(shared);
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
