// Layered-earth model reader.
#include "io/model_reader.h"

#include "core/number_text.h"
#include "core/numconv.h"
#include "core/tokenize.h"
#include "io/fixed_texts.h"

namespace ss {

// Turns text into a 1-based model array, turns such an array back into lines, and checks its
// values. Reading joins the lines, collects pairs of numbers, and touches out only once they have
// all converted. The writer and the check rely on the layout it fills.
std::optional<std::string> ReadLayeredModel(const TextLines& lines, LayeredModel& out) {
  if (lines.empty()) return std::string(kNoModelLoaded);
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += ReaderLine(lines, i);  // without a byte-order mark before the first
    // Keeps the last word of one line from merging with the first of the next.
    text += ' ';
  }
  // Words are converted pair by pair as they come, so a long text never becomes a long word list.
  DArray rho(1, 0.0), thickness(1, 0.0);
  std::string pending;
  bool have_pending = false;
  bool ok = true;
  ForEachWord(text, [&](std::string_view word) {
    if (!have_pending) {
      pending.assign(word);
      have_pending = true;
      return true;
    }
    have_pending = false;
    double r = 0, h = 0;
    if (!StrToDouble(pending, r) || !StrToDouble(word, h)) {
      ok = false;
      return false;
    }
    rho.push_back(r);
    thickness.push_back(h);
    return true;
  });
  // Slot 0 is filler and a last unpaired word was never pushed, so a lone word gives 0 pairs and
  // fails.
  const int pairs = static_cast<int>(rho.size()) - 1;
  if (!ok || pairs < 1) return std::string(kBadModel);
  out.model.assign(2 * pairs + 1, 0.0);
  for (int i = 1; i <= pairs; ++i) {
    out.model[i] = rho[i];
    out.model[pairs + i] = thickness[i];
  }
  // Three layers give 5, from which layers() gets back 3; the basement's thickness in model[6]
  // stays uncounted.
  out.nmodel = 2 * pairs - 1;
  return std::nullopt;
}

TextLines WriteLayeredModel(const LayeredModel& m) {
  TextLines lines;
  const int p = m.layers();
  for (int i = 1; i <= p; ++i) {
    lines.push_back(NumberText(m.model[i]) + " " +
                    (i < p ? NumberText(m.model[p + i]) : std::string("9999")));
  }
  return lines;
}

std::optional<std::string> CheckLayeredModel(const LayeredModel& m) {
  const int p = m.layers();
  for (int i = 1; i <= p; ++i) {
    // Negated so that NaN, which fails the comparison, is refused too.
    if (!(m.model[i] > 0)) {
      return "TDEM model: the resistivity of layer " + std::to_string(i) + " is 0 or below";
    }
  }
  for (int i = 1; i < p; ++i) {
    if (!(m.model[p + i] > 0)) {
      return "TDEM model: the thickness of layer " + std::to_string(i) + " is 0 or below";
    }
  }
  return std::nullopt;
}

}  // namespace ss
