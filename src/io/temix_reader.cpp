// TEMIX data reader.
#include "io/temix_reader.h"

#include "core/numconv.h"
#include "core/tokenize.h"

namespace ss {

const char* const kTemixNotLoaded = "(no TEMIX file is loaded?).";
const char* const kTemixNoData = " end of file reached,  identifier <DATA> not found";
const char* const kTemixUnreadable = " Unable to read TEMIX data";

namespace {

constexpr int kHeaderLines = 4;

// Reads lines one at a time into one word list. A line without words leaves the words of the
// line before it in the list, so word 1 is always that of the last line that had words.
class LineCursor {
 public:
  explicit LineCursor(const TextLines& lines) : lines_(lines), words_(101) {}

  bool AtEnd() const { return next_ >= lines_.size(); }
  const std::string& Read() {
    const std::string& line = lines_[next_++];
    int count = 1;
    Tokenize(line, count, words_);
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

  WordList words(101);
  int next = 1;
  Tokenize(block, next, words);
  const int rows = (next - 1) / 3;
  TemixData read;
  read.rows = rows;
  read.period.assign(rows + 1, 0.0);
  read.resistivity.assign(rows + 1, 0.0);
  for (int i = 1; i <= rows; ++i) {
    extended time = 0;
    if (!StrToExtended(words[3 * i - 2], time) || !StrToDouble(words[3 * i], read.resistivity[i])) {
      return std::string(kTemixUnreadable);
    }
    read.period[i] = static_cast<double>(time / kTemixTimeToPeriod);
  }
  out = std::move(read);
  return std::nullopt;
}

}  // namespace ss
