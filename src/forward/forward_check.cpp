// Model response comparison.
#include "forward/forward_check.h"

#include "core/number_text.h"
#include "forward/layered_forward.h"

namespace ss {

const std::array<long double, kForwardCheckValues + 1> kForwardCheckModel = {
    0.0L, 100.0L, 10.0L, 300.0L, 500.0L, 500.0L};

const std::array<long double, kForwardCheckPeriods + 1> kForwardCheckPeriod = {
    0.0L,                                                             // not used
    0.0001L, 0.000158489L, 0.000251189L, 0.000398107L, 0.000630957L,  // 1..5
    0.001L,  0.00158489L,  0.00251189L,  0.00398107L,  0.00630957L,   // 6..10
    0.01L,   0.0158489L,   0.0251189L,   0.0398107L,   0.0630957L,    // 11..15
    0.1L,    0.158489L,    0.251189L,    0.398107L,    0.630957L,     // 16..20
    1.0L,    1.58489L,     2.51189L,     3.98107L,     6.30957L,      // 21..25
    10.0L,   15.8489L,     25.1189L,     39.8107L,     63.0957L,      // 26..30
    100.0L,  158.489L,     251.189L,     398.107L,     630.957L,      // 31..35
    1000.0L, 1584.89L,     2511.89L,     3981.07L,     6309.57L,      // 36..40
    10000.0L};                                                        // 41

// Worked out with LayeredForward and rounded to six significant digits. To regenerate, run
//   staticshift-cli forward-check --table-source
// paste its output over this definition and run clang-format; the test of the table checks that
// the two agree.
const std::array<ForwardCheckRow, kForwardCheckPeriods + 1> kForwardCheckExpected = {{
    {0.0L, 0.0L, 0.0L},               // not used
    {100.0L, 45.0L, 1581.14L},        // 1: 0.0001 s
    {100.0L, 45.0L, 1255.94L},        // 2: 0.000158489 s
    {99.9993L, 45.0L, 997.627L},      // 3: 0.000251189 s
    {100.008L, 44.9986L, 792.5L},     // 4: 0.000398107 s
    {100.004L, 45.0218L, 629.237L},   // 5: 0.000630957 s
    {99.6128L, 45.0L, 499.031L},      // 6: 0.001 s
    {99.6122L, 44.6109L, 399.077L},   // 7: 0.00158489 s
    {102.719L, 44.1718L, 324.326L},   // 8: 0.00251189 s
    {109.324L, 44.9808L, 262.103L},   // 9: 0.00398107 s
    {114.629L, 47.9191L, 201.987L},   // 10: 0.00630957 s
    {112.132L, 52.448L, 144.315L},    // 11: 0.01 s
    {100.587L, 57.2133L, 96.4641L},   // 12: 0.0158489 s
    {83.8414L, 61.3403L, 61.9583L},   // 13: 0.0251189 s
    {65.445L, 64.2559L, 39.3791L},    // 14: 0.0398107 s
    {48.6288L, 64.9987L, 26.2362L},   // 15: 0.0630957 s
    {35.9179L, 62.7508L, 19.4033L},   // 16: 0.1 s
    {27.9686L, 57.4064L, 16.0011L},   // 17: 0.158489 s
    {24.2997L, 49.7823L, 14.2008L},   // 18: 0.251189 s
    {24.2788L, 41.5368L, 13.071L},    // 19: 0.398107 s
    {27.5125L, 34.4023L, 12.1829L},   // 20: 0.630957 s
    {33.8698L, 29.3135L, 11.3471L},   // 21: 1 s
    {43.3723L, 26.3385L, 10.4831L},   // 22: 1.58489 s
    {56.046L, 25.1122L, 9.5639L},     // 23: 2.51189 s
    {71.7715L, 25.1805L, 8.59204L},   // 24: 3.98107 s
    {90.1737L, 26.137L, 7.58887L},    // 25: 6.30957 s
    {110.588L, 27.653L, 6.58661L},    // 26: 10 s
    {132.122L, 29.4729L, 5.62065L},   // 27: 15.8489 s
    {153.798L, 31.4042L, 4.72248L},   // 28: 25.1189 s
    {174.708L, 33.3094L, 3.91472L},   // 29: 39.8107 s
    {194.14L, 35.0975L, 3.20914L},    // 30: 63.0957 s
    {211.635L, 36.7153L, 2.60763L},   // 31: 100 s
    {226.978L, 38.1387L, 2.10468L},   // 32: 158.489 s
    {240.149L, 39.3644L, 1.69035L},   // 33: 251.189 s
    {251.267L, 40.402L, 1.35279L},    // 34: 398.107 s
    {260.527L, 41.2687L, 1.07997L},   // 35: 630.957 s
    {268.159L, 41.9851L, 0.860709L},  // 36: 1000 s
    {274.4L, 42.5725L, 0.685179L},    // 37: 1584.89 s
    {279.47L, 43.0508L, 0.54503L},    // 38: 2511.89 s
    {283.569L, 43.4383L, 0.433331L},  // 39: 3981.07 s
    {286.87L, 43.751L, 0.344411L},    // 40: 6309.57 s
    {289.521L, 44.0025L, 0.273679L},  // 41: 10000 s
}};

namespace {

// Rows published with the program. Where the six-digit rounding of our own results differs from
// them in the last digit (the apparent resistivity at 0.00251189 s and at 0.0630957 s), the
// published value is kept; both agree with LayeredForward well within the check's tolerance.
struct PublishedRow {
  int index;
  ForwardCheckRow row;
};
constexpr PublishedRow kPublished[] = {
    {1, {100.0L, 45.0L, 1581.14L}},        {8, {102.719L, 44.1718L, 324.326L}},
    {15, {48.6288L, 64.9987L, 26.2362L}},  {21, {33.8698L, 29.3135L, 11.3471L}},
    {41, {289.521L, 44.0025L, 0.273679L}},
};

// A long double literal of six significant digits.
std::string Literal6(long double v) {
  std::string text = GeneralText(v, 6);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text + "L";
}

}  // namespace

ForwardCheckResult ComputeForwardCheck() {
  DArray values(kForwardCheckValues + 1), periods(kForwardCheckPeriods + 1);
  for (int i = 1; i <= kForwardCheckValues; ++i) {
    values[i] = static_cast<double>(kForwardCheckModel[i]);
  }
  for (int i = 1; i <= kForwardCheckPeriods; ++i) {
    periods[i] = static_cast<double>(kForwardCheckPeriod[i]);
  }
  ForwardCheckResult r;
  LayeredForward(kForwardCheckPeriods, kForwardCheckValues, r.rhoa, periods, values, r.phase, r.z);
  return r;
}

std::string FormatGeneral15(long double v) {
  return GeneralText(v, 15);
}

std::vector<std::string> ForwardCheckLines() {
  const ForwardCheckResult r = ComputeForwardCheck();
  std::vector<std::string> lines;
  lines.reserve(3 * static_cast<std::size_t>(kForwardCheckPeriods));
  auto add = [&lines](long double expected, long double computed) {
    lines.push_back(FormatGeneral15(expected) + "  ... " + FormatGeneral15(computed));
  };
  for (int i = 1; i <= kForwardCheckPeriods; ++i) {
    add(kForwardCheckExpected[i].rhoa, r.rhoa[i]);
  }
  for (int i = 1; i <= kForwardCheckPeriods; ++i) {
    add(kForwardCheckExpected[i].phase, r.phase[i]);
  }
  for (int i = 1; i <= kForwardCheckPeriods; ++i) {
    add(kForwardCheckExpected[i].re_z, r.z[i].re);
  }
  return lines;
}

std::string ForwardCheckTableSource() {
  const ForwardCheckResult r = ComputeForwardCheck();
  std::string s =
      "const std::array<ForwardCheckRow, kForwardCheckPeriods + 1> kForwardCheckExpected = {{\n"
      "    {0.0L, 0.0L, 0.0L},  // not used\n";
  for (int i = 1; i <= kForwardCheckPeriods; ++i) {
    std::string row =
        "{" + Literal6(r.rhoa[i]) + ", " + Literal6(r.phase[i]) + ", " + Literal6(r.z[i].re) + "}";
    for (const PublishedRow& p : kPublished) {
      if (p.index == i) {
        row = "{" + Literal6(p.row.rhoa) + ", " + Literal6(p.row.phase) + ", " +
              Literal6(p.row.re_z) + "}";
      }
    }
    s += "    " + row + ",  // " + std::to_string(i) + ": " +
         GeneralText(kForwardCheckPeriod[i], 6) + " s\n";
  }
  s += "}};\n";
  return s;
}

}  // namespace ss
