// The inversion of measured TEM transients on any text: the file read as the program reads it
// (our transient text, or a Zonge AVG file with its .mde file), its station inverted by InvertTem
// as tem-invert and correct --tem-data invert it. The input is the station asked for, then, after
// NUL bytes, the inversion's form (first byte modulo 6: 0 smooth, else a model of one layer more,
// 2 to 6; second byte odd: the program's iterations and starts, else fewer, so that more inputs
// run), the text of a .mde file and the file, last so that an input cut to a length keeps the
// rest. An inversion that never ends is a finding through
// libFuzzer's time limit per input (scripts/fuzz). A model returned holds only finite values:
// resistivities and thicknesses above 0, chi^2/N, the depth of investigation, the gates' errors
// and prediction, the covariance (of the size of the parameters) and the alternatives; an
// inversion that fails says why.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "inversion/tem_inversion.h"
#include "io/tem/tem_file_kind.h"

namespace {

using ss::fuzz::Check;

// More gates add nothing but time: each gate is a forward run per model tried.
constexpr std::size_t kMaxGates = 64;

bool Finite(const std::vector<double>& v) {
  for (double x : v) {
    if (!std::isfinite(x)) return false;
  }
  return true;
}

bool Positive(const std::vector<double>& v) {
  for (double x : v) {
    if (!(x > 0) || !std::isfinite(x)) return false;
  }
  return true;
}

void CheckEarth(const ss::TemEarth& e, const std::string& what) {
  Check(!e.rho.empty() && e.thickness.size() + 1 == e.rho.size(), what + ": a layer per value");
  Check(Positive(e.rho) && Positive(e.thickness), what + ": resistivities and thicknesses");
}

void CheckResult(const ss::TemInversionResult& r) {
  CheckEarth(r.earth, "the model");
  for (const ss::TemEarth& e : r.alternatives) CheckEarth(e, "an alternative");
  Check(std::isfinite(r.chi2) && r.chi2 >= 0, "chi^2/N is a number");
  Check(std::isfinite(r.doi) && r.doi >= 0, "the depth of investigation is a number");
  Check(r.time.size() >= 4 && r.observed.size() == r.time.size() &&
            r.error.size() == r.time.size() && r.predicted.size() == r.time.size(),
        "a value, error and prediction per gate used");
  Check(Positive(r.time) && Positive(r.observed) && Positive(r.error) && Finite(r.predicted),
        "the gates used");
  Check(r.covariance.size() == r.parameters.size() * r.parameters.size(),
        "a covariance of the parameters' size");
  Check(Finite(r.parameters) && Finite(r.covariance), "parameters and covariance are numbers");
  Check(Finite(r.model.model), "the model as written");
  Check(std::isfinite(r.noise.relative) && std::isfinite(r.noise.absolute) &&
            r.noise.relative >= 0 && r.noise.absolute >= 0,
        "the noise estimated");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ss;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (parts.size() < 3) {
    const std::size_t nul = input.find('\0', start);
    if (nul == std::string_view::npos) break;
    parts.push_back(input.substr(start, nul - start));
    start = nul + 1;
  }
  parts.push_back(input.substr(start));
  parts.resize(4);
  const AvgChoice choice{std::string(parts[0]), "", ""};
  const std::string_view form = parts[1];
  const TextLines mde = SplitLines(parts[2]);
  const TextLines lines = SplitLines(parts[3]);

  TemSounding sounding;
  std::vector<std::string> notes;
  if (ReadTemTransients(lines, mde, choice, sounding, notes)) return 0;
  if (sounding.time.size() > kMaxGates) {
    sounding.time.resize(kMaxGates);
    sounding.dbdt.resize(kMaxGates);
    if (!sounding.error.empty()) sounding.error.resize(kMaxGates);
  }
  TemInversionOptions options;
  const unsigned kind = form.empty() ? 0 : static_cast<unsigned char>(form[0]) % 6;
  if (kind > 0) {
    options.kind = TemInversionKind::kFewLayers;
    options.few_layers = static_cast<int>(kind) + 1;
  }
  if (form.size() < 2 || static_cast<unsigned char>(form[1]) % 2 == 0) {
    options.max_iterations = 6;
    options.starts = 2;
  }
  TemInversionResult result;
  if (const auto error = InvertTem(sounding, options, result)) {
    Check(!error->empty(), "a failure says why");
    return 0;
  }
  CheckResult(result);
  return 0;
}
