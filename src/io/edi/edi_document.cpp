// The EDI document parser.
//
// Every line whose first non-blank character is ">" is a marker: a comment (">!"), the end
// (">END"), a section (">HEAD", ">INFO", ">=..."), a measurement definition (">HMEAS", ">EMEAS")
// or the header of a data block. Lines between markers belong to the last marker: option lines
// in the head, free text in >INFO, values in a data block. A comment line does not change the
// section whose options follow it, but it ends the values of a block; comment lines right above
// a block header (no blank line between) introduce that block.
#include "io/edi/edi_document.h"

#include <algorithm>

#include <cmath>

#include "core/ascii_case.h"
#include "core/numconv.h"

namespace ss {

namespace {

inline bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

inline bool IsSeparator(char c) {
  return IsBlank(c) || c == ',';
}

// A line inside a block whose first non-blank character is "!" is a comment, not values.
bool IsBangComment(std::string_view line) {
  const std::size_t i = line.find_first_not_of(" \t");
  return i != std::string_view::npos && line[i] == '!';
}

enum class MarkerKind { kNone, kComment, kEnd, kSection, kMeasurement, kBlock };

struct Marker {
  MarkerKind kind = MarkerKind::kNone;
  std::string keyword;   // upper case
  std::size_t rest = 0;  // where the text after the keyword starts
};

Marker ReadMarker(std::string_view line) {
  Marker m;
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size() || line[i] != '>') return m;
  ++i;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size() || line[i] == '!') {
    m.kind = MarkerKind::kComment;
    return m;
  }
  const std::size_t start = i;
  if (line[i] == '=') ++i;  // section names begin with "="
  while (i < line.size() && !IsSeparator(line[i]) && line[i] != '/' && line[i] != '=') ++i;
  m.keyword = UpperCase(line.substr(start, i - start));
  m.rest = i;
  if (m.keyword == "END") {
    m.kind = MarkerKind::kEnd;
  } else if (m.keyword == "HEAD" || m.keyword == "INFO" || m.keyword[0] == '=') {
    m.kind = MarkerKind::kSection;
  } else if (m.keyword == "HMEAS" || m.keyword == "EMEAS") {
    m.kind = MarkerKind::kMeasurement;
  } else {
    m.kind = MarkerKind::kBlock;
  }
  return m;
}

// A value line's words, each kept as written beside what it means.
void AppendValues(std::string_view text, double empty, std::vector<EdiValue>& values) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    while (i < n && IsSeparator(text[i])) ++i;
    if (i == n) break;
    const std::size_t start = i;
    while (i < n && !IsSeparator(text[i])) ++i;
    EdiValue& v = values.emplace_back();
    v.text.assign(text.data() + start, i - start);
    v.kind = ClassifyEdiValue(v.text, empty, v.number);
    if (v.kind == EdiValueKind::kNotANumber) v.number = 0;
  }
}

// The header's options (before "//") and its "//n" count.
void ReadHeader(std::string_view rest, EdiBlock& block) {
  const std::size_t slashes = rest.find("//");
  block.options = ParseEdiOptions(rest.substr(0, slashes));
  if (slashes == std::string_view::npos) return;
  std::size_t i = slashes + 2;
  while (i < rest.size() && IsBlank(rest[i])) ++i;
  std::size_t j = i;
  while (j < rest.size() && rest[j] >= '0' && rest[j] <= '9') ++j;
  std::int32_t n = 0;
  if (j > i && StrToInt32(rest.substr(i, j - i), n)) block.count = n;
}

bool IsNanOrInf(std::string_view w) {
  if (!w.empty() && (w[0] == '+' || w[0] == '-')) w.remove_prefix(1);
  return SameNoCase(w, "NAN") || SameNoCase(w, "INF") || SameNoCase(w, "INFINITY");
}

}  // namespace

std::vector<EdiOption> ParseEdiOptions(std::string_view text) {
  std::vector<EdiOption> options;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    while (i < n && IsSeparator(text[i])) ++i;
    if (i == n) break;
    const std::size_t key_begin = i;
    while (i < n && !IsSeparator(text[i]) && text[i] != '=') ++i;
    const std::size_t key_end = i;
    std::size_t j = i;
    while (j < n && IsBlank(text[j])) ++j;
    if (key_end == key_begin || j == n || text[j] != '=') {
      if (key_end == key_begin) ++i;  // a stray "="
      continue;
    }
    ++j;  // past "="
    std::size_t v = j;
    while (v < n && IsBlank(text[v])) ++v;
    std::size_t v_end = v;
    if (v < n && text[v] == '"') {
      const std::size_t close = text.find('"', v + 1);
      v_end = close == std::string_view::npos ? n : close + 1;
    } else {
      while (v_end < n && !IsSeparator(text[v_end])) ++v_end;
      // "KEY= NEXT=..." : the word after "=" is the next option, this one has no value.
      if (text.substr(v, v_end - v).find('=') != std::string_view::npos) v_end = v;
    }
    EdiOption option;
    option.key = UpperCase(text.substr(key_begin, key_end - key_begin));
    option.value = std::string(text.substr(v, v_end - v));
    option.begin = key_begin;
    option.end = v_end > v ? v_end : j;
    i = option.end;
    options.push_back(std::move(option));
  }
  return options;
}

const EdiOption* EdiBlock::Option(std::string_view key) const {
  for (const auto& o : options) {
    if (o.key == key) return &o;
  }
  return nullptr;
}

const EdiBlock* EdiDocument::Find(std::string_view name) const {
  for (const auto& b : blocks) {
    if (b.name == name) return &b;
  }
  return nullptr;
}

int EdiDocument::CountOf(std::string_view name) const {
  int n = 0;
  for (const auto& b : blocks) n += b.name == name ? 1 : 0;
  return n;
}

const EdiSection* EdiDocument::Section(std::string_view name) const {
  for (const auto& s : sections) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

std::size_t EdiDocument::SectionFirstLine(const EdiSection& s) const {
  std::size_t i = s.line;
  while (i > 0 && ReadMarker(lines()[i - 1]).kind == MarkerKind::kComment) --i;
  return i;
}

EdiDocument ParseEdiDocument(TextLines lines) {
  return ParseEdiDocument(std::make_shared<const TextLines>(std::move(lines)));
}

EdiDocument ParseEdiDocument(std::shared_ptr<const TextLines> text) {
  EdiDocument doc;
  if (text) doc.text = std::move(text);
  const TextLines& lines = doc.lines();
  doc.end_line = lines.size();
  bool head_done = false;
  enum class Context { kOptions, kFreeText, kValues, kNone } context = Context::kOptions;
  bool in_data_section = false;   // options of a =...SECT section
  std::string nfreq_head;         // NFREQ= outside the data sections, before the first block
  std::string nfreq_late;         // NFREQ= of a data section after the first block
  std::size_t comments_from = 0;  // first line of the run of comment lines just above this one
  bool after_comment = false;
  EdiBlock* open = nullptr;
  EdiSection* section = nullptr;

  auto read_options = [&](std::string_view options, std::size_t line) {
    for (const auto& o : ParseEdiOptions(options)) {
      if (o.key == "NFREQ") {
        // A line is listed once, however many NFREQ= it holds.
        if (!head_done && (doc.nfreq_lines.empty() || doc.nfreq_lines.back() != line)) {
          doc.nfreq_lines.push_back(line);
        }
        // The head's count comes first: the one tidy writes, and the one the positional reader
        // finds; a data section's NFREQ= after the first block counts only when the head has
        // none.
        if (head_done) {
          if (in_data_section && nfreq_late.empty()) nfreq_late = o.value;
        } else if (in_data_section && doc.nfreq_word.empty()) {
          doc.nfreq_word = o.value;
        } else if (!in_data_section && nfreq_head.empty()) {
          nfreq_head = o.value;
        }
      } else if (o.key == "EMPTY" && doc.empty_word.empty() && section != nullptr &&
                 section->name == "HEAD") {
        // EMPTY= is an option of >HEAD: elsewhere (after a comment line that ends a block, say)
        // whether it counts would depend on what surrounds it, which tidy changes.
        double v = 0;
        if (StrToDouble(o.value, v) && v != 0) {
          doc.empty_word = o.value;
          doc.empty = v;
        }
      }
    }
  };

  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = ReaderLine(lines, i);  // without a byte-order mark
    const Marker marker = ReadMarker(line);
    if (marker.kind != MarkerKind::kNone) {
      if (open != nullptr) open->end = i;
      open = nullptr;
    }
    // A section runs on over comment lines; the comment lines right above a block introduce it.
    if (marker.kind != MarkerKind::kNone && marker.kind != MarkerKind::kComment &&
        section != nullptr) {
      section->end = marker.kind == MarkerKind::kBlock && after_comment ? comments_from : i;
      section = nullptr;
    }
    if (marker.kind == MarkerKind::kEnd) {
      doc.end_line = i;
      doc.has_end = true;
      break;
    }
    if (marker.kind == MarkerKind::kComment) {
      if (!after_comment) comments_from = i;
      after_comment = true;
      if (context == Context::kValues) context = Context::kNone;
      continue;
    }
    switch (marker.kind) {
      case MarkerKind::kSection:
      case MarkerKind::kMeasurement:
        doc.sections.push_back({marker.keyword, i, lines.size()});
        section = &doc.sections.back();
        if (marker.kind == MarkerKind::kMeasurement) {
          context = Context::kOptions;
          in_data_section = false;
          break;
        }
        context = marker.keyword == "INFO" ? Context::kFreeText : Context::kOptions;
        in_data_section = marker.keyword.size() > 4 &&
                          marker.keyword.compare(marker.keyword.size() - 4, 4, "SECT") == 0;
        if (context == Context::kOptions) read_options(line.substr(marker.rest), i);
        break;
      case MarkerKind::kBlock: {
        EdiBlock block;
        block.name = marker.keyword;
        block.kind = ClassifyEdiBlock(block.name);
        block.header = i;
        block.first = after_comment ? comments_from : i;
        ReadHeader(line.substr(marker.rest), block);
        // Room for the values the header announces (a count from the file: bounded).
        if (block.count && *block.count > 0) {
          block.values.reserve(
              static_cast<std::size_t>(std::min<std::int32_t>(*block.count, 1024)));
        }
        if (!head_done) {
          doc.head_end = block.first;
          head_done = true;
        }
        block.end = lines.size();
        doc.blocks.push_back(std::move(block));
        open = &doc.blocks.back();
        context = Context::kValues;
        break;
      }
      default:  // not a marker
        if (context == Context::kValues) {
          if (IsBangComment(line)) {
            open->comment_lines.push_back(i);
          } else {
            AppendValues(line, doc.empty, open->values);
          }
        } else if (context == Context::kOptions) {
          read_options(line, i);
        }
        break;
    }
    after_comment = false;
  }
  if (open != nullptr) open->end = doc.end_line;
  if (section != nullptr) section->end = doc.end_line;
  if (!head_done) doc.head_end = doc.end_line;
  if (doc.nfreq_word.empty()) doc.nfreq_word = nfreq_head;
  if (doc.nfreq_word.empty()) doc.nfreq_word = nfreq_late;
  std::int32_t n = 0;
  if (!doc.nfreq_word.empty() && StrToInt32(doc.nfreq_word, n)) doc.nfreq = n;
  return doc;
}

bool IsEdiPlaceholder(double value, double empty) {
  if (!std::isfinite(value)) return true;
  const double magnitude = std::fabs(value);
  for (const double e : {std::fabs(empty), kEdiDefaultEmpty}) {
    if (e > 0 && std::fabs(magnitude - e) <= 1e-6 * e) return true;
  }
  return false;
}

EdiValueKind ClassifyEdiValue(std::string_view word, double empty, double& value) {
  if (IsNanOrInf(word)) return EdiValueKind::kMissing;
  if (!StrToDouble(word, value)) return EdiValueKind::kNotANumber;
  // EMPTY is written in many forms (1.0E32, 1.000000e+032, 0.1000000E+33); compare the values,
  // with either sign.
  return IsEdiPlaceholder(value, empty) ? EdiValueKind::kMissing : EdiValueKind::kNumber;
}

}  // namespace ss
