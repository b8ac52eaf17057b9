// EDI impedance reader: count line, then the fourteen blocks by position.
//
// Each block runs until the next line whose first word begins with ">"; that line is consumed.
// After the frequency block and after the rotation block one more line (the block's header, in a
// file that puts a comment line before each group of blocks) is skipped unseen.
#include "io/edi/edi_reader.h"

#include <algorithm>

#include "core/numconv.h"
#include "core/tokenize.h"
#include "io/fixed_texts.h"

namespace ss {

namespace {

const char* const kComponentLabels[12] = {"zxxreal", "zxximag", "zxxvar",  "zxyreal",
                                          "zxyimag", "zxyvar",  "zyxreal", "zyximag",
                                          "zyxvar",  "zyyreal", "zyyimag", "zyyvar"};

class LineCursor {
 public:
  explicit LineCursor(const TextLines& lines) : lines_(lines) {}
  bool AtEnd() const { return pos_ >= lines_.size(); }
  // Reads the line at the cursor; only its first two words are kept.
  int Read(WordList& words) {
    const std::string& line = lines_[pos_++];
    int next = 1;
    Tokenize(line, next, words, 2);
    return next - 1;
  }
  // Returns the line at the cursor and advances.
  const std::string& Next() { return lines_[pos_++]; }
  void Skip() { ++pos_; }

 private:
  const TextLines& lines_;
  std::size_t pos_ = 0;
};

// Reads one block into column col; false when the text ends inside it, it is short or a value
// does not convert.
bool ReadBlock(LineCursor& cursor, std::string& text, EdiScratch& out, int col) {
  text.clear();
  for (;;) {
    if (cursor.AtEnd()) return false;
    const std::string& line = cursor.Next();
    // Only the first character of word 1 matters here; a line without words never ends a block.
    const std::size_t first = line.find_first_not_of(" ,\t");
    if (first == std::string::npos) continue;
    if (line[first] == '>') break;
    text += line;
  }
  // The first nfreq words are converted in order, the first that does not convert failing the
  // block; the words beyond them are only counted.
  int count = 0;
  bool converted = true;
  ForEachWord(text, [&](std::string_view word) {
    ++count;
    if (count <= out.nfreq) {
      converted = StrToExtended(word, out.rows[count][col]);
    }
    return converted && count < out.nfreq;
  });
  return converted && count >= out.nfreq;
}

// The reader's word list: slot 0 unused, then room for one block of the most frequencies.
constexpr int kEdiWordSlots = kMaxRows + 1;

}  // namespace

std::optional<std::string> ReadEdiImpedances(const TextLines& lines, EdiScratch& out) {
  if (lines.empty()) return std::string(kNoEdiLoaded);

  LineCursor cursor(lines);
  WordList words(kEdiWordSlots);
  int count = 0;
  for (;;) {
    if (cursor.AtEnd()) {
      return std::string(kNfreqNotFound);
    }
    count = cursor.Read(words);
    if (count == 0) continue;
    if (words[1] == ">END") {
      return std::string(kNfreqNotFound);
    }
    if (words[1] == "NFREQ=") break;
  }

  std::int32_t nfreq = 0;
  if (count < 2 || !StrToInt32(words[2], nfreq)) {
    return std::string(kBadFrequencyCount);
  }
  if (nfreq > kMaxRows) {
    return std::string(kTooManyFrequencies) + std::to_string(nfreq);
  }
  out.nfreq = nfreq;

  for (;;) {
    if (cursor.AtEnd()) return std::string(kFreqHeaderNotFound);
    if (cursor.Read(words) > 0 && words[1] == ">FREQ") break;
  }

  std::string text;
  if (!ReadBlock(cursor, text, out, kColFreq)) return std::string(kBadFrequencies);
  cursor.Skip();
  if (!ReadBlock(cursor, text, out, kColRot)) return std::string(kBadRotation);
  cursor.Skip();
  for (int k = 0; k < 12; ++k) {
    if (!ReadBlock(cursor, text, out, kColZxxReal + k)) {
      return std::string(kBadTensor) + kComponentLabels[k];
    }
  }
  return std::nullopt;
}

}  // namespace ss
