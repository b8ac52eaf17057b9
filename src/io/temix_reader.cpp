// TEMIX data reader.
#include "io/temix_reader.h"

#include "core/numconv.h"
#include "core/tokenize.h"

namespace ss {

namespace {

constexpr int kHeaderLines = 4;
// The reader's word list: slot 0 unused, then 100 words, all a line or the data block may hold.
constexpr int kTemixWordSlots = 101;

// Reads lines one at a time into one word list. A line without words leaves the words of the
// line before it in the list, so word 1 is always that of the last line that had words.
class LineCursor {
 public:
  explicit LineCursor(const TextLines& lines) : lines_(lines), words_(kTemixWordSlots) {}

  bool AtEnd() const { return next_ >= lines_.size(); }
  const std::string& Read() {
    const std::string& line = lines_[next_];
    int count = 1;
    Tokenize(ReaderLine(lines_, next_++), count, words_, 1);  // only word 1 is looked at
    return line;
  }
  void Skip(std::size_t n) { next_ += n; }
  const std::string& Word1() const { return words_[1]; }

 private:
  const TextLines& lines_;
  std::size_t next_ = 0;
  WordList words_;
};

}  // namespace

std::optional<std::string> ReadTemixData(const TextLines& lines, TemixData& out) {
  if (lines.empty()) return std::string(kTemixNotLoaded);

  LineCursor cursor(lines);
  for (;;) {
    if (cursor.AtEnd()) return std::string(kTemixNoData);
    cursor.Read();
    if (cursor.Word1() == "<END") return std::string(kTemixNoData);
    if (cursor.Word1() == "<DATA>") break;
  }

  // The header is skipped unseen; a text that ends within it, or before the block's "<END"
  // line, holds no complete block.
  cursor.Skip(kHeaderLines);
  std::string block;
  for (;;) {
    if (cursor.AtEnd()) return std::string(kTemixUnreadable);
    const std::string& line = cursor.Read();
    if (cursor.Word1() == "<END") break;
    block += line;
    block += ' ';
  }

  // Rows of three words: the time, a word never looked at, the resistivity. They are converted
  // as they come, so a long block never becomes a long word list; a last incomplete row is
  // ignored.
  TemixData read;
  read.period.assign(1, 0.0);
  read.resistivity.assign(1, 0.0);
  std::string time_word;
  int position = 0;
  bool ok = true;
  ForEachWord(block, [&](std::string_view word) {
    if (position == 0) time_word.assign(word);
    if (position == 2) {
      extended time = 0;
      double rho = 0;
      if (!StrToExtended(time_word, time) || !StrToDouble(word, rho)) {
        ok = false;
        return false;
      }
      read.period.push_back(static_cast<double>(time / kTemixTimeToPeriod));
      read.resistivity.push_back(rho);
    }
    position = (position + 1) % 3;
    return true;
  });
  if (!ok) return std::string(kTemixUnreadable);
  read.rows = static_cast<int>(read.period.size()) - 1;
  out = std::move(read);
  return std::nullopt;
}

}  // namespace ss
