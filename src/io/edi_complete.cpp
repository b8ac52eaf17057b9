// Composition of a complete corrected EDI file.
#include "io/edi_complete.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace ss {

namespace {

// Word 1 of a line (blanks, commas and TABs separate words), or an empty view.
std::string_view FirstWord(const std::string& line) {
  const std::size_t start = line.find_first_not_of(" ,\t");
  if (start == std::string::npos) return {};
  const std::size_t end = line.find_first_of(" ,\t", start);
  return std::string_view(line).substr(start, end == std::string::npos ? end : end - start);
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool IsComment(std::string_view word) {
  return word.size() >= 2 && word[0] == '>' && word[1] == '!';
}

// The keyword of a block header: word 1 without ">" and anything from "//" on, in capitals.
std::string Keyword(std::string_view word) {
  std::string k = Upper(word.substr(1));
  const std::size_t marker = k.find("//");
  if (marker != std::string::npos) k.resize(marker);
  return k;
}

bool IsResistivityOrPhase(const std::string& keyword) {
  if (keyword.rfind("RHO", 0) == 0 || keyword.rfind("PHS", 0) == 0) return true;
  // Some writers name the phase blocks PHXY, PHYX, PHXX, PHYY.
  return keyword.size() >= 4 && keyword[0] == 'P' && keyword[1] == 'H' &&
         (keyword[2] == 'X' || keyword[2] == 'Y') && (keyword[3] == 'X' || keyword[3] == 'Y');
}

}  // namespace

TextLines ComposeCorrectedEdi(const TextLines& input, const TextLines& corrected, int point,
                              int points) {
  // The first data block starts at the first ">FREQ" line after the count line, or at the
  // comment lines directly above it.
  std::size_t count_line = 0;
  while (count_line < input.size() && FirstWord(input[count_line]) != "NFREQ=") ++count_line;
  std::size_t freq = count_line < input.size() ? count_line + 1 : 0;
  while (freq < input.size() && FirstWord(input[freq]) != ">FREQ") ++freq;
  std::size_t head_end = freq;
  while (head_end > 0 && IsComment(FirstWord(input[head_end - 1]))) --head_end;

  TextLines out(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(head_end));
  out.push_back(">!****STATIC SHIFT CORRECTED: TDEM point " + std::to_string(point) + " of " +
                std::to_string(points) + "****!");
  out.insert(out.end(), corrected.begin(), corrected.end());

  std::set<std::string> written;
  for (const auto& line : corrected) {
    const std::string_view w = FirstWord(line);
    if (!w.empty() && w[0] == '>' && !IsComment(w)) written.insert(Keyword(w));
  }

  // Later blocks: a header line, the lines up to the next line whose word 1 begins with ">",
  // and the comment lines directly above the header.
  std::size_t i = freq;
  TextLines comments;
  while (i < input.size()) {
    const std::string_view w = FirstWord(input[i]);
    if (w.empty() || w[0] != '>') {
      ++i;  // data of a block already passed over
      continue;
    }
    if (IsComment(w)) {
      comments.push_back(input[i++]);
      continue;
    }
    const std::string keyword = Keyword(w);
    if (keyword == "END") break;
    std::size_t end = i + 1;
    while (end < input.size()) {
      const std::string_view next = FirstWord(input[end]);
      if (!next.empty() && next[0] == '>') break;
      ++end;
    }
    if (!written.count(keyword) && !IsResistivityOrPhase(keyword)) {
      out.insert(out.end(), comments.begin(), comments.end());
      out.insert(out.end(), input.begin() + static_cast<std::ptrdiff_t>(i),
                 input.begin() + static_cast<std::ptrdiff_t>(end));
    }
    comments.clear();
    i = end;
  }
  out.push_back(">END");
  return out;
}

}  // namespace ss
