// Site coordinates from an EDI head.
#include "app/survey.h"

#include <cmath>
#include <string_view>

#include "core/numconv.h"
#include "io/edi/edi_document.h"

namespace ss {

std::optional<double> EdiCoordinate(const TextLines& edi, const char* key) {
  const EdiDocument doc = ParseEdiDocument(edi);
  const EdiSection* head = doc.Section("HEAD");
  if (head == nullptr) return std::nullopt;
  for (std::size_t i = head->line; i < head->end; ++i) {
    for (const auto& o : ParseEdiOptions(doc.lines()[i])) {
      if (o.key != key) continue;
      std::string_view v = o.value;
      if (!v.empty() && v.front() == '"') v = v.substr(1, v.size() >= 2 ? v.size() - 2 : 0);
      const bool negative = !v.empty() && v.front() == '-';
      if (negative || (!v.empty() && v.front() == '+')) v.remove_prefix(1);
      double total = 0, unit = 1;
      for (int part = 0; part < 3 && !v.empty(); ++part) {
        const std::size_t colon = v.find(':');
        double x = 0;
        if (!StrToDouble(v.substr(0, colon), x) || x < 0) return std::nullopt;
        total += x / unit;
        unit *= 60;
        v = colon == std::string_view::npos ? std::string_view() : v.substr(colon + 1);
      }
      if (!v.empty() || !std::isfinite(total)) return std::nullopt;
      return negative ? -total : total;
    }
  }
  return std::nullopt;
}

}  // namespace ss
