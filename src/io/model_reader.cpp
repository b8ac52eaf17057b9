// Layered-earth model reader.
#include "io/model_reader.h"

#include "core/numconv.h"
#include "core/tokenize.h"

namespace ss {

std::optional<std::string> ReadLayeredModel(const TextLines& lines, LayeredModel& out) {
  if (lines.empty()) return std::string("(no TDEM model is loaded?).");
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += ' ';
  }
  WordList words(40);
  int next = 1;
  Tokenize(text, next, words);
  const int count = next - 1;
  const int pairs = count / 2;
  if (pairs < 1) return std::string(" Error reading TDEM model");
  DArray rho(pairs + 1), thickness(pairs + 1);
  for (int i = 1; i <= pairs; ++i) {
    if (!StrToDouble(words[2 * i - 1], rho[i]) || !StrToDouble(words[2 * i], thickness[i])) {
      return std::string(" Error reading TDEM model");
    }
  }
  out.model.assign(2 * pairs + 1, 0.0);
  for (int i = 1; i <= pairs; ++i) {
    out.model[i] = rho[i];
    out.model[pairs + i] = thickness[i];
  }
  out.nmodel = 2 * pairs - 1;
  return std::nullopt;
}

int FirstNonPositiveResistivity(const LayeredModel& m) {
  for (int i = 1; i <= m.layers(); ++i) {
    if (!(m.model[i] > 0)) return i;
  }
  return 0;
}

}  // namespace ss
