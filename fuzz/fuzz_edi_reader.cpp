// The positional reader of "Get MT  tensor" on any text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "io/edi/edi_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ss::TextLines lines =
      ss::SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
  static auto scratch = std::make_unique<ss::EdiScratch>();
  (void)ss::ReadEdiImpedances(lines, *scratch);
  return 0;
}
