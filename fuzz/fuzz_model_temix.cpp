// The layered-model and TEMIX readers on any text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/model_reader.h"
#include "io/temix_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ss;
  const TextLines lines = SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
  LayeredModel model;
  // A true result means the read failed, so only a model that was read is checked.
  if (!ReadLayeredModel(lines, model)) (void)CheckLayeredModel(model);
  // The TEMIX reader gets the same lines, whether or not they read as a model.
  TemixData temix;
  (void)ReadTemixData(lines, temix);
  return 0;
}
