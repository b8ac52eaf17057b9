// The window's actions in any order on any texts. The input is the EDI text, the model text and
// the TEMIX text, then one byte per action, the four parts separated by NUL bytes. After every
// action no chart series holds a point that is not finite, and an action that fails changes
// nothing but the status message (and, for "Tidy EDI", not the EDI text either).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/form_state.h"
#include "common/state_snapshot.h"
#include "fuzz_check.h"

namespace {

using namespace ss;

// At most this many actions per input: longer sequences add little but time.
constexpr std::size_t kMaxActions = 24;

std::vector<std::string_view> Parts(std::string_view input) {
  std::vector<std::string_view> parts;
  while (parts.size() < 3) {
    const std::size_t nul = input.find('\0');
    if (nul == std::string_view::npos) break;
    parts.push_back(input.substr(0, nul));
    input.remove_prefix(nul + 1);
  }
  parts.push_back(input);
  while (parts.size() < 4) parts.emplace_back();
  return parts;
}

void CheckSeries(const FormState& s, const char* action) {
  for (int id = 0; id < kSeriesCount; ++id) {
    for (const auto& p : s.series.at(id).points()) {
      fuzz::Check(std::isfinite(p.x) && std::isfinite(p.y),
                  std::string(action) + " put a point that is not finite into series " +
                      std::to_string(id));
    }
  }
}

// A word such as "inf", "-Inf", "NaN" or "nan(0x1)".
bool HasNonFiniteWord(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    std::string word(line.substr(i, j - i));
    for (char& c : word) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (!word.empty() && (word[0] == '-' || word[0] == '+')) word.erase(0, 1);
    if (word.rfind("inf", 0) == 0 || word.rfind("nan", 0) == 0) return true;
    i = j;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> parts =
      Parts(std::string_view(reinterpret_cast<const char*>(data), size));
  FormState s;
  s.memo1.SetLines(SplitLines(parts[0]));
  s.memo3.SetLines(SplitLines(parts[1]));
  s.memo2.SetLines(SplitLines(parts[2]));
  const std::string_view actions = parts[3].substr(0, kMaxActions);
  bool forward_check_done = false;
  std::unordered_set<std::string> read_lines;  // every line of the EDI texts read
  for (const char byte : actions) {
    const auto a = static_cast<unsigned char>(byte);
    const int argument = a / 16 - 2;  // -2 .. 13
    testing::StateSnapshot before(s);
    const std::uint64_t edi_revision = s.memo1.revision();
    ActionResult r;
    const char* name = "";
    switch (a % 16) {
      case 0:
      case 1:
        name = "Get MT  tensor";
        r = s.GetMtTensor();
        if (r.ok) read_lines.insert(s.memo1.lines().begin(), s.memo1.lines().end());
        break;
      case 2:
        name = "Get MT  tensor (marking placeholders)";
        r = s.GetMtTensor(FormState::Placeholders::kMarkUnknown);
        if (r.ok) read_lines.insert(s.memo1.lines().begin(), s.memo1.lines().end());
        break;
      case 3:
      case 4:
        name = "Get TDEM model";
        r = s.LoadModel();
        break;
      case 5:
        // The slider's position is the user's doing; its action is what must change nothing
        // when it fails.
        name = "the slider";
        s.trackbar1.SetPosition(argument);
        before = testing::StateSnapshot(s);
        r = s.ComputeReferenceCurve();
        break;
      case 6:
        name = "the slider's action";
        r = s.ComputeReferenceCurve();
        break;
      case 7:
        name = "the up arrow";
        s.StepTiePoint(+1);
        break;
      case 8:
        name = "the down arrow";
        s.StepTiePoint(-1);
        break;
      case 9:
        name = "the selector";
        s.SelectTiePoint(argument);
        break;
      case 10:
      case 11:
        name = "Adjust !";
        r = s.Adjust();
        break;
      case 12:
        name = "Tidy EDI";
        r = s.Tidy();
        if (!r.ok)
          fuzz::Check(s.memo1.revision() == edi_revision, "a failed tidy changed the text");
        break;
      case 13:
        name = "Get Temix data";
        r = s.GetTemixData();
        break;
      case 14: {
        name = "the corrected file";
        CorrectedEdi out;
        r = s.ComposeCorrectedFile("2026-01-01T00:00:00Z", out);
        for (const auto& line : out.lines) {
          // What the file carries over as read ("Z2=inf" in a header, say) is the input's, and so
          // are the words of a block header whose count alone was set.
          if (read_lines.count(line) != 0) continue;
          if (line.find_first_not_of(" \t") != std::string::npos &&
              line[line.find_first_not_of(" \t")] == '>') {
            continue;
          }
          fuzz::Check(
              line.find("inf") == std::string::npos && line.find("nan") == std::string::npos,
              "the corrected file holds a number that is not finite: " + line);
        }
        break;
      }
      default:
        if (forward_check_done) continue;
        name = "MTforward";
        s.RunForwardCheck();
        forward_check_done = true;
        break;
    }
    CheckSeries(s, name);
    if (!r.ok) {
      const std::string changed = testing::StateSnapshot(s).ChangedSince(before);
      fuzz::Check(changed.empty(),
                  std::string(name) + " failed (" + r.message + ") but changed " + changed);
    }
  }
  return 0;
}
