// Real EDI files through staticshift-cli tidy and correct, checked against the written text by a
// small EDI scanner of this file's own: it shares no code with the program's reader, so what the
// program writes is judged independently of how the program reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <complex>
#include <filesystem>
#include <iomanip>
#include <iterator>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/cli_run.h"
#include "common/state_helpers.h"
#include "common/temp_dir.h"

namespace ss {
namespace {

namespace fs = std::filesystem;
using testing::Cli;
using testing::CliRun;
using testing::ReadFileBytes;
using Complex = std::complex<double>;

const std::array<std::string, 4> kComponents = {"XX", "XY", "YX", "YY"};
constexpr double kDegree = 180 / std::numbers::pi;

// ---- The scanner ----

struct Value {
  std::string text;
  double num;
};

struct Block {
  std::string keyword;  // upper case: "ZXY.VAR", "TXR.EXP", "COH", "SPECTRA" ...
  std::string id;       // the keyword; with the header's options and an ordinal when it repeats
  int count = -1;       // the header's "//n"; -1 without one
  std::vector<Value> values;
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

double Number(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size() ? v : std::nan("");
}

// The words of a line, separated by blanks, TABs and commas.
std::vector<std::string> Words(std::string line) {
  std::replace(line.begin(), line.end(), ',', ' ');
  std::istringstream in(line);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

struct Edi {
  std::vector<Block> blocks;
  double empty = 1e32;
  std::string empty_text;  // the head's EMPTY= word, as written
  bool has_info = false;
  std::string info;

  // The block of that id, else the first of that keyword.
  const Block* Find(const std::string& key) const {
    for (const auto& b : blocks) {
      if (b.id == key) return &b;
    }
    for (const auto& b : blocks) {
      if (b.keyword == key) return &b;
    }
    return nullptr;
  }
  bool Placeholder(const Value& v) const {
    const double a = std::fabs(v.num);
    return !std::isfinite(a) || std::fabs(a - empty) <= 1e-6 * empty || std::fabs(a - 1e32) <= 1e26;
  }
};

Edi Scan(const std::string& text) {
  static const std::regex kEmpty(R"(\bEMPTY\s*=\s*(\S+))", std::regex::icase);
  Edi e;
  std::vector<std::string> headers;  // options of each block's header: "KEY=VALUE K2=V"
  enum class At { kOther, kHead, kInfo, kBlock } at = At::kOther;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    std::smatch m;
    if (first == std::string::npos) continue;
    if (line[first] != '>') {
      if (at == At::kBlock && line[first] != '!') {
        for (auto& w : Words(line)) e.blocks.back().values.push_back({w, Number(w)});
      } else if (at == At::kInfo) {
        e.info += line + '\n';
      } else if (at == At::kHead && std::regex_search(line, m, kEmpty)) {
        e.empty_text = m[1];
        const double v = std::fabs(Number(e.empty_text));
        if (std::isfinite(v) && v > 0) e.empty = v;
      }
      continue;
    }
    std::string rest = line.substr(first + 1);
    rest.erase(0, rest.find_first_not_of(" \t"));
    at = At::kOther;
    if (rest.empty() || rest[0] == '!' || rest[0] == '=') continue;  // comment or section
    const std::string keyword = Upper(rest.substr(0, rest.find_first_of(" \t/=")));
    if (keyword == "END") break;
    if (keyword == "HEAD") at = At::kHead;
    if (keyword == "INFO") at = At::kInfo, e.has_info = true;
    if (keyword == "HEAD" || keyword == "INFO" || keyword == "HMEAS" || keyword == "EMEAS") {
      continue;
    }
    Block b;
    b.keyword = b.id = keyword;
    std::string tail = rest.substr(keyword.size()), options;
    if (const auto slash = tail.find("//"); slash != std::string::npos) {
      const auto n = Words(tail.substr(slash + 2));
      b.count = n.empty() ? -1 : static_cast<int>(Number(n.front()));
      tail.erase(slash);
    }
    for (const auto& w : Words(tail)) {  // "KEY = VALUE" -> "KEY=VALUE"
      if (!options.empty() && w.front() != '=' && options.back() != '=') options += ' ';
      options += w;
    }
    headers.push_back(Upper(options));
    e.blocks.push_back(std::move(b));
    at = At::kBlock;
  }
  std::map<std::string, int> per_keyword, per_header;
  for (const auto& b : e.blocks) ++per_keyword[b.keyword];
  for (std::size_t i = 0; i < e.blocks.size(); ++i) {
    Block& b = e.blocks[i];
    if (per_keyword[b.keyword] == 1) continue;
    b.id += " " + headers[i];
    b.id += " #" + std::to_string(per_header[b.id]++);
  }
  return e;
}

// ---- Reporting: per file, the first message of each kind of fault (five at most), and counts ----

class Faults {
 public:
  explicit Faults(std::string file) : file_(std::move(file)) {}
  ~Faults() {
    if (order_.empty()) return;
    std::string text, counts;
    for (std::size_t i = 0; i < order_.size(); ++i) {
      if (i < 5) text += "\n  " + order_[i].second;
      counts += " " + order_[i].first + " x" + std::to_string(kinds_[order_[i].first]);
    }
    ADD_FAILURE() << file_ << ":" << text << "\n  (faults by kind:" << counts << ")";
  }
  template <typename... T>
  void Add(const std::string& kind, const T&... parts) {
    if (kinds_[kind]++ > 0) return;
    std::ostringstream s;
    s << std::setprecision(10);
    (s << ... << parts);
    order_.emplace_back(kind, s.str());
  }

 private:
  std::string file_;
  std::map<std::string, int> kinds_;
  std::vector<std::pair<std::string, std::string>> order_;
};

// Checks value k of block b against expected (NaN: a placeholder is expected) within tol.
void Expect(Faults& f, const Edi& e, const Block* b, std::size_t k, const std::string& freq,
            double expected, double tol) {
  if (b == nullptr || k >= b->values.size()) return;
  const Value& v = b->values[k];
  const bool ok = std::isnan(expected) ? e.Placeholder(v)
                                       : !e.Placeholder(v) && std::fabs(v.num - expected) <= tol;
  if (!ok) {
    f.Add(">" + b->keyword, ">", b->keyword, " row ", k, " (freq ", freq, "): wrote ", v.text,
          ", expected ", std::isnan(expected) ? "a placeholder" : std::to_string(expected));
  }
}

// FREQ and the eight impedance values of row i are all numbers.
bool CompleteRow(const Edi& e, std::size_t i) {
  std::vector<const Block*> blocks = {e.Find("FREQ")};
  for (const auto& c : kComponents)
    blocks.insert(blocks.end(), {e.Find("Z" + c + "R"), e.Find("Z" + c + "I")});
  return std::all_of(blocks.begin(), blocks.end(), [&](const Block* b) {
    return b && i < b->values.size() && !e.Placeholder(b->values[i]);
  });
}

// ---- Tidy: every row of the tidied text is a row of the input, value text for value text ----

void CheckTidied(const Edi& in, const Edi& out, const std::string& report, Faults& f) {
  const Block* fin = in.Find("FREQ");
  const Block* fout = out.Find("FREQ");
  if (!fin || !fout) return f.Add("freq", "no >FREQ block in the ", fin ? "tidied text" : "input");
  const std::size_t n = fin->values.size(), m = fout->values.size();
  std::vector<std::pair<const Block*, const Block*>> common;  // per-frequency blocks in both
  for (const auto& b : in.blocks) {
    if (b.keyword == "SPECTRA" || b.values.size() != n) continue;
    const Block* ob = out.Find(b.id);
    if (!ob && Upper(report).find(b.keyword) == std::string::npos) {
      f.Add("unreported", ">", b.id, " is left out of the tidied text, unnamed in the report");
    }
    if (ob && ob->values.size() == m) common.emplace_back(&b, ob);
  }
  for (const auto& b : out.blocks) {
    if (b.keyword == "SPECTRA") continue;
    if (b.values.size() != m) {
      f.Add("count", ">", b.id, " holds ", b.values.size(), " values for ", m, " frequencies");
    }
    const Block* ib = in.Find(b.id);
    const bool zeros =
        std::all_of(b.values.begin(), b.values.end(), [](const Value& v) { return v.num == 0; });
    if (!ib && !(zeros && (b.keyword == "ZROT" || b.keyword.find("VAR") != std::string::npos))) {
      f.Add("added", ">", b.id, " is not in the input");
    } else if (ib && ib->values.size() != n) {
      f.Add("added", ">", b.id, " does not hold one value per frequency in the input");
    }
  }
  // A NaN/INF variance may come out as the EMPTY word.
  const auto same = [&](const Block& b, const Value& was, const Value& now) {
    const bool empty_word = now.text == in.empty_text || now.text == out.empty_text ||
                            (in.empty_text.empty() && out.empty_text.empty() && now.num == 1e32);
    return was.text == now.text ||
           (b.keyword.find("VAR") != std::string::npos && !std::isfinite(was.num) && empty_word) ||
           (in.Placeholder(was) && out.Placeholder(now));
  };
  std::vector<bool> used(n);
  for (std::size_t j = 0; j < m; ++j) {
    const std::string& freq = fout->values[j].text;
    std::string why = "no input row has this frequency text", kind = "frequency";
    bool found = false;
    for (std::size_t i = 0; i < n && !found; ++i) {
      if (used[i] || fin->values[i].text != freq) continue;
      const auto differs = std::find_if(common.begin(), common.end(), [&](const auto& p) {
        return !same(*p.first, p.first->values[i], p.second->values[j]);
      });
      used[i] = found = differs == common.end();
      if (!found && kind == "frequency") {
        const auto& [ib, ob] = *differs;
        kind = ">" + ib->id;
        why = kind + " holds '" + ob->values[j].text + "', input row " + std::to_string(i) +
              " holds '" + ib->values[i].text + "'";
      }
    }
    if (!found) f.Add(kind, "tidied row ", j, " (freq ", freq, "): ", why);
  }
  // Rows with all four impedances are all kept; frequencies may repeat.
  std::map<std::string, int> missing;
  for (std::size_t i = 0; i < n; ++i) missing[fin->values[i].text] += CompleteRow(in, i);
  for (const auto& v : fout->values) --missing[v.text];
  for (std::size_t i = 0; i < n; ++i) {
    if (CompleteRow(in, i) && missing[fin->values[i].text]-- > 0) {
      f.Add("lost", "input row ", i, " (freq ", fin->values[i].text,
            ") has all impedances but is not in the tidied text");
    }
  }
}

// ---- Correct: the tidied text with its impedances times one matrix, and the rest kept ----

struct Cell {
  Complex z;
  double var = 0;
  bool ok = false, var_ok = false;
  std::string text;
};

struct Tensor {
  std::vector<std::array<Cell, 4>> rows;  // XX, XY, YX, YY
  std::array<bool, 4> has_var{};
};

bool LoadTensor(const Edi& e, std::size_t n, Tensor& t) {
  t.rows.assign(n, {});
  for (std::size_t q = 0; q < 4; ++q) {
    const Block* re = e.Find("Z" + kComponents[q] + "R");
    const Block* im = e.Find("Z" + kComponents[q] + "I");
    const Block* var = e.Find("Z" + kComponents[q] + ".VAR");
    if (!re || !im || re->values.size() != n || im->values.size() != n) return false;
    t.has_var[q] = var && var->values.size() == n;
    for (std::size_t k = 0; k < n; ++k) {
      Cell& c = t.rows[k][q];
      c.z = {re->values[k].num, im->values[k].num};
      c.ok = !e.Placeholder(re->values[k]) && !e.Placeholder(im->values[k]);
      c.text = re->values[k].text + " " + im->values[k].text;
      if (t.has_var[q]) c.var = var->values[k].num, c.var_ok = !e.Placeholder(var->values[k]);
    }
  }
  return true;
}

// Impedances, their variances, and resistivity and phase blocks: the blocks a correction changes.
bool Corrected(const std::string& keyword) {
  static const std::regex kChanged(
      R"(Z(XX|XY|YX|YY)(R|I|\.VAR)|(RHO|PHS|PH)(XX|XY|YX|YY)(\.ERR|\.VAR)?)");
  return std::regex_match(keyword, kChanged);
}

// How far the written w is from Z_r1 C_1j + Z_r2 C_2j, for a0 = Z_r1 and a1 = Z_r2, in units of
// the tolerance: above 1 it misses.
double Miss(const Cell& a0, const Cell& a1, const Cell& w, Complex c0, Complex c1) {
  if (!a0.ok || !a1.ok) return 0;  // nothing to compare with
  const Complex t0 = a0.z * c0, t1 = a1.z * c1;
  return w.ok ? std::abs(w.z - t0 - t1) / (2e-6 * (std::abs(t0) + std::abs(t1)) + 1e-30) : 1e300;
}

// Column j of C, Z'_rj = Z_r1 C_1j + Z_r2 C_2j, by complex least squares over both rows r and all
// frequencies but the equations in skip (index 2 k + r). The written values carry a relative
// rounding, so each equation is weighted by 1/|Z'_rj|: unweighted, an ill-conditioned tensor
// (a large C) gives a C too rough to check seven digits against.
bool FitColumn(const Tensor& zt, const Tensor& zo, std::size_t j, const std::vector<bool>& skip,
               Complex& c0, Complex& c1) {
  Complex m00, m01, m11, v0, v1;
  int rows = 0;
  for (std::size_t i = 0; i < skip.size(); ++i) {
    const std::size_t k = i / 2, r = i % 2;
    const Cell &z0 = zt.rows[k][2 * r], &z1 = zt.rows[k][2 * r + 1], &w = zo.rows[k][2 * r + j];
    if (skip[i] || !z0.ok || !z1.ok || !w.ok || std::abs(w.z) == 0) continue;
    const Complex a0 = z0.z / std::abs(w.z), a1 = z1.z / std::abs(w.z), b = w.z / std::abs(w.z);
    m00 += std::norm(a0), m01 += std::conj(a0) * a1, m11 += std::norm(a1);
    v0 += std::conj(a0) * b, v1 += std::conj(a1) * b, ++rows;
  }
  const Complex det = m00 * m11 - m01 * std::conj(m01);
  if (rows < 2 || std::abs(det) == 0) return false;
  c0 = (v0 * m11 - m01 * v1) / det;
  c1 = (m00 * v1 - std::conj(m01) * v0) / det;
  return true;
}

// The written file with only the rows whose frequency the tidied text holds: tidy leaves out a
// row that lacks a component, and the correction keeps it with placeholders where its
// components are missing (those rows must hold the placeholder or a number in every block).
Edi RowsOfTidied(const Edi& t, const Edi& o, Faults& f) {
  const Block* tf = t.Find("FREQ");
  const Block* of = o.Find("FREQ");
  if (!tf || !of || of->values.size() <= tf->values.size()) return o;
  std::vector<std::size_t> keep;
  std::size_t k = 0;
  for (std::size_t i = 0; i < of->values.size(); ++i) {
    if (k < tf->values.size() && of->values[i].text == tf->values[k].text) {
      keep.push_back(i);
      ++k;
    }
  }
  if (k != tf->values.size()) return o;  // not a superset: the >FREQ check names it
  const std::size_t n = of->values.size();
  Edi out = o;
  for (Block& b : out.blocks) {
    if (b.values.size() != n) continue;
    std::vector<Value> kept;
    kept.reserve(keep.size());
    for (std::size_t i : keep) kept.push_back(b.values[i]);
    for (const Value& v : b.values) {
      if (!std::isfinite(v.num)) f.Add("partial", ">", b.id, " holds ", v.text, " in a kept row");
    }
    b.values = std::move(kept);
    if (b.count == static_cast<int>(n)) b.count = static_cast<int>(keep.size());
  }
  return out;
}

void CheckCorrected(const Edi& t, const Edi& o, Faults& f) {
  const Block* tf = t.Find("FREQ");
  const Block* of = o.Find("FREQ");
  if (!tf || !of) return f.Add("freq", "no >FREQ block");
  const std::size_t n = tf->values.size();
  const auto text = [](const Block* b, std::size_t k) {
    return k < b->values.size() ? b->values[k].text : "(none)";
  };
  for (std::size_t k = 0; k < std::max(n, of->values.size()); ++k) {
    if (text(tf, k) != text(of, k)) {
      f.Add(">FREQ", ">FREQ row ", k, ": wrote ", text(of, k), ", tidied ", text(tf, k));
    }
  }
  if (of->values.size() != n) return;  // rows cannot be matched
  for (const auto& b : o.blocks) {
    if (b.count != static_cast<int>(b.values.size())) {
      f.Add("//n", ">", b.id, " header says //", b.count, " (-1: none) for ", b.values.size(),
            " values");
    }
    static const std::regex kStale(R"((ZSTRIKE|ZSKEW|ZELLIP|P(XX|XY|YX|YY))(\..*)?)");
    if (std::regex_match(b.keyword, kStale)) f.Add("stale", ">", b.keyword, " is written");
    if (Corrected(b.keyword)) continue;
    const Block* tb = t.Find(b.id);
    for (std::size_t k = 0; tb && k < std::max(b.values.size(), tb->values.size()); ++k) {
      if (text(&b, k) == text(tb, k)) continue;
      f.Add(">" + b.id, ">", b.id, " row ", k, ": wrote ", text(&b, k), ", tidied ", text(tb, k));
      break;
    }
    if (!tb) f.Add("kept", ">", b.id, " is not in the tidied text");
  }

  Tensor zt, zo;
  if (!LoadTensor(t, n, zt) || !LoadTensor(o, n, zo)) {
    return f.Add("tensor", "impedance blocks missing or short");
  }
  std::array<Complex, 4> c{};  // C11 C12 C21 C22
  for (std::size_t j = 0; j < 2; ++j) {
    std::vector<bool> skip(2 * n);
    if (!FitColumn(zt, zo, j, skip, c[j], c[2 + j])) return f.Add("tensor", "no rows to infer C");
    // Again without the worst-missed equation, a few times, so that a wrong value shows as
    // itself rather than as a C that misses many rows.
    for (int round = 0; round < 4; ++round) {
      std::size_t worst = skip.size();
      double worst_miss = 1;
      for (std::size_t i = 0; i < skip.size(); ++i) {
        const auto& row = zt.rows[i / 2];
        const std::size_t r = i % 2;
        const Cell& w = zo.rows[i / 2][2 * r + j];
        const double miss = w.ok ? Miss(row[2 * r], row[2 * r + 1], w, c[j], c[2 + j]) : 0;
        if (!skip[i] && miss > worst_miss) worst = i, worst_miss = miss;
      }
      if (worst == skip.size()) break;
      skip[worst] = true;
      if (!FitColumn(zt, zo, j, skip, c[j], c[2 + j])) break;
    }
  }
  for (std::size_t k = 0; k < n; ++k) {
    const std::string& freq = tf->values[k].text;
    for (std::size_t q = 0; q < 4; ++q) {
      const std::size_t r = q / 2, j = q % 2;
      const Cell &a0 = zt.rows[k][2 * r], &a1 = zt.rows[k][2 * r + 1], &w = zo.rows[k][q];
      const std::string name = "Z" + kComponents[q];
      if (Miss(a0, a1, w, c[j], c[2 + j]) > 1) {
        const Complex zc = a0.z * c[j] + a1.z * c[2 + j];
        f.Add(">" + name, ">", name, "R/I row ", k, " (freq ", freq, "): wrote ", w.text,
              ", Z C gives ", zc.real(), " ", zc.imag());
      }
      // Variances carried through the correction.
      if (!zo.has_var[q] && zt.has_var[q]) {
        f.Add("dropped", ">", name, ".VAR is in the tidied text but not written");
      } else if (zo.has_var[q] && zt.has_var[2 * r] && zt.has_var[2 * r + 1]) {
        const double v = a0.var_ok && a1.var_ok
                             ? a0.var * std::norm(c[j]) + a1.var * std::norm(c[2 + j])
                             : std::nan("");
        Expect(f, o, o.Find(name + ".VAR"), k, freq, v, 1e-5 * std::fabs(v));
      }
      // Apparent resistivity and phase, and their errors, from the written impedance.
      const double abs_z = std::abs(w.z);
      const double rho = w.ok ? 0.2 / of->values[k].num * abs_z * abs_z : std::nan("");
      const double phs = w.ok ? std::arg(w.z) * kDegree : std::nan("");
      const Block* phs_block = o.Find("PHS" + kComponents[q]);
      if (!phs_block) phs_block = o.Find("PH" + kComponents[q]);
      Expect(f, o, o.Find("RHO" + kComponents[q]), k, freq, rho, 1e-5 * rho);
      Expect(f, o, phs_block, k, freq, phs, 1e-4);
      if (!zo.has_var[q] || (w.ok && abs_z == 0)) continue;
      const double dz = w.ok && w.var_ok ? std::sqrt(w.var) / abs_z : std::nan("");
      const double rho_err = 2 * rho * dz;
      const double phs_err = std::isnan(dz) ? dz : std::asin(std::min(1.0, dz)) * kDegree;
      Expect(f, o, o.Find("RHO" + kComponents[q] + ".ERR"), k, freq, rho_err, 1e-4 * rho_err);
      if (phs_block) {
        Expect(f, o, o.Find(phs_block->keyword + ".ERR"), k, freq, phs_err, 1e-4 * phs_err);
      }
    }
  }
  if (!o.has_info || o.info.find("staticshift") == std::string::npos) {
    f.Add("info", "no >INFO section naming staticshift");
  }
}

// ---- The files ----

// The real files by their names under the folder, e.g. "pycsamt/T2.000.edi".
std::map<std::string, fs::path> RealEdiFiles() {
  std::map<std::string, fs::path> files;
  std::error_code ec;
  if (!fs::is_directory(STATICSHIFT_REALEDI_DIR, ec)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(STATICSHIFT_REALEDI_DIR)) {
    if (entry.is_regular_file() && entry.path().extension() == ".edi") {
      files[fs::relative(entry.path(), STATICSHIFT_REALEDI_DIR).generic_string()] = entry.path();
    }
  }
  return files;
}

class RealEdiRoundTrip : public ::testing::Test {
 protected:
  const testing::TempDir tmp_;
  const fs::path dir_ = tmp_.dir();
};

// Whether a file holds impedance blocks of its own (else tidy computes them).
bool HasImpedances(const Edi& e) {
  return std::any_of(kComponents.begin(), kComponents.end(), [&](const std::string& c) {
    return e.Find("Z" + c + "R") || e.Find("Z" + c + "I");
  });
}

// Tidying keeps every value of every row it keeps, and every row with all four impedances.
TEST_F(RealEdiRoundTrip, TidiedTextKeepsEveryValueOfTheInput) {
  const auto files = RealEdiFiles();
  if (files.empty()) GTEST_SKIP() << "no real EDI files at " << STATICSHIFT_REALEDI_DIR;
  for (const auto& [name, path] : files) {
    Faults f(name);
    const Edi in = Scan(ReadFileBytes(path));
    const CliRun r = Cli({"tidy", path.string()});
    if (!HasImpedances(in)) {
      // Computed from spectra or from resistivity and phase: checked against other programs'
      // conversions below.
      if (r.code != 0) f.Add("refusal", "tidy exits ", r.code, ": ", r.err);
      continue;
    }
    // A refusal is right when no row could be kept, and for the file whose NFREQ is wrong.
    const bool broken = name == "pycsamt/T2.000.edi" && r.err.find(">FREQ") != std::string::npos;
    bool complete = false;
    for (std::size_t i = 0; in.Find("FREQ") && i < in.Find("FREQ")->values.size(); ++i) {
      complete = complete || CompleteRow(in, i);
    }
    if (r.code == 1 && (broken || !complete)) continue;
    if (r.code != 0) {
      f.Add("refusal", "tidy exits ", r.code, ": ", r.err);
    } else {
      CheckTidied(in, Scan(r.out), r.err, f);
    }
  }
}

// The corrected file is the tidied text with Z' = Z C for one matrix C, its variances,
// resistivities and phases following from that, and every other block value as tidied.
TEST_F(RealEdiRoundTrip, CorrectedFileIsTheTidiedTextTimesOneMatrix) {
  const auto files = RealEdiFiles();
  if (files.empty()) GTEST_SKIP() << "no real EDI files at " << STATICSHIFT_REALEDI_DIR;
  const std::string model = tmp_.Write("layers.mod", {"100 500", "10 1000", "300 9999"});
  int corrected = 0;
  for (const auto& [name, path] : files) {
    const CliRun tidy = Cli({"tidy", path.string()});
    if (tidy.code != 0) continue;  // refusals are the business of the test above
    Faults f(name);
    std::string out = name;
    std::replace(out.begin(), out.end(), '/', '_');
    out = (dir_ / out).string();
    const CliRun r =
        Cli({"correct", path.string(), "--model", model, "--tidy", "-o", out, "--force"});
    // A sounding without all four components cannot be tied with one matrix: the scalar method
    // corrects it.
    const Edi tidied = Scan(tidy.out);
    const bool partial = std::any_of(kComponents.begin(), kComponents.end(), [&](auto& c) {
      const Block* b = tidied.Find("Z" + c + "R");
      return !b || std::all_of(b->values.begin(), b->values.end(),
                               [&](const Value& v) { return tidied.Placeholder(v); });
    });
    if (partial) {
      if (r.code != 0) {
        f.Add("partial", "correct exits ", r.code, " on a sounding missing a component: ", r.err);
      } else if (ReadFileBytes(out).find("Method: scalar shift factors") == std::string::npos) {
        f.Add("partial", "the corrected file does not record the scalar method");
      }
      continue;
    }
    if (r.code != 0) {
      f.Add("correct", "correct exits ", r.code, ": ", r.err);
      continue;
    }
    // A row among the reference points that lacks a component (tidy leaves it out, the
    // correction keeps it) makes the default the scalar method, and says so.
    if (tidy.err.find("left out") != std::string::npos &&
        ReadFileBytes(out).find("Method: scalar shift factors") != std::string::npos) {
      if (r.err.find("lacks a component") == std::string::npos) {
        f.Add("partial", "the scalar method is used without a word: ", r.err);
      }
      continue;
    }
    const Edi tidied_text = Scan(tidy.out);
    CheckCorrected(tidied_text, RowsOfTidied(tidied_text, Scan(ReadFileBytes(out)), f), f);
    const CliRun curves = Cli({"curves", out});
    if (curves.code != 0) f.Add("curves", "curves exits ", curves.code, ": ", curves.err);
    ++corrected;
  }
  EXPECT_GE(corrected, 30);
}

// The rows of a curves table, split at TABs; the header line is left out.
std::vector<std::vector<std::string>> CurvesTable(const std::string& out) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& line : testing::Lines(out)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    while (cells.size() < 11) cells.emplace_back();  // empty columns at the end
    rows.push_back(std::move(cells));
  }
  return rows;
}

// Half a unit of the last digit a number is written with: "2.818635E-01" gives 5E-8.
double HalfUnit(const std::string& text) {
  const std::string upper = Upper(text);
  const std::size_t e = upper.find('E');
  const std::string mantissa = upper.substr(0, e);
  const int exponent = e == std::string::npos ? 0 : static_cast<int>(Number(upper.substr(e + 1)));
  const std::size_t point = mantissa.find('.');
  const int decimals =
      point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  return 0.5 * std::pow(10.0, exponent - decimals);
}

// Files that hold their transfer function as spectra or as resistivity and phase, or only one
// off-diagonal component, all read after tidy, and give what other programs made of them.
TEST_F(RealEdiRoundTrip, EveryTransferFunctionReadsAndConvertsAsOtherProgramsDo) {
  const auto files = RealEdiFiles();
  if (files.empty()) GTEST_SKIP() << "no real EDI files at " << STATICSHIFT_REALEDI_DIR;
  for (const auto& [name, path] : files) {
    SCOPED_TRACE(name);
    const CliRun r = Cli({"curves", path.string()});
    if (name == "pycsamt/T2.000.edi") {
      EXPECT_EQ(r.code, 1);
      EXPECT_NE(r.err.find("block >FREQ holds 29 values, but NFREQ= says 39"), std::string::npos)
          << r.err;
      continue;
    }
    EXPECT_EQ(r.code, 0) << r.err;
  }

  // The tidied text's impedances (and tipper), by frequency.
  struct Row {
    std::array<Complex, 4> z;
    std::array<double, 4> var;
    std::array<Complex, 2> t;
    std::array<double, 2> tvar;
  };
  auto rows_of = [](const Edi& e) {
    std::map<double, Row> rows;
    const Block* f = e.Find("FREQ");
    if (!f) return rows;
    auto at = [&](const std::string& key, std::size_t k) {
      const Block* b = e.Find(key);
      return b && k < b->values.size() ? b->values[k].num : std::nan("");
    };
    for (std::size_t k = 0; k < f->values.size(); ++k) {
      Row r{};
      for (std::size_t q = 0; q < 4; ++q) {
        r.z[q] = {at("Z" + kComponents[q] + "R", k), at("Z" + kComponents[q] + "I", k)};
        r.var[q] = at("Z" + kComponents[q] + ".VAR", k);
      }
      for (std::size_t q = 0; q < 2; ++q) {
        const std::string c = q == 0 ? "TX" : "TY";
        r.t[q] = {at(c + "R.EXP", k), at(c + "I.EXP", k)};
        r.tvar[q] = at(c + "VAR.EXP", k);
      }
      rows[f->values[k].num] = r;
    }
    return rows;
  };
  auto tidied = [&](const std::string& file) {
    const CliRun r = Cli({"tidy", (fs::path(STATICSHIFT_REALEDI_DIR) / file).string()});
    EXPECT_EQ(r.code, 0) << r.err;
    return rows_of(Scan(r.out));
  };
  auto partner = [&](const std::string& file) {
    return rows_of(Scan(ReadFileBytes(fs::path(STATICSHIFT_REALEDI_DIR) / file)));
  };
  // The partner's row at a frequency: files round frequencies to other numbers of digits.
  auto near = [](const std::map<double, Row>& rows, double freq) {
    auto it = rows.lower_bound(freq * (1 - 1e-6));
    return it != rows.end() && it->first <= freq * (1 + 1e-6) ? it : rows.end();
  };

  // 15125A: the impedances another program computed from the same spectra, within 1e-6 of the
  // larger off-diagonal impedance (its variances are computed otherwise).
  {
    Faults f("mtpy/15125A_spe.edi");
    const auto ours = tidied("mtpy/15125A_spe.edi");
    const auto theirs = partner("mtpy/15125A_imp.edi");
    EXPECT_EQ(ours.size(), 60u);
    EXPECT_EQ(ours.size(), theirs.size());
    for (const auto& [freq, o] : ours) {
      const auto it = near(theirs, freq);
      if (it == theirs.end()) {
        f.Add("freq", "no frequency ", freq, " in 15125A_imp.edi");
        continue;
      }
      const double scale = std::max(std::abs(it->second.z[1]), std::abs(it->second.z[2]));
      for (std::size_t q = 0; q < 4; ++q) {
        const double miss = std::abs(o.z[q] - it->second.z[q]) / scale;
        if (!(miss <= 1e-6))
          f.Add("Z" + kComponents[q], "Z", kComponents[q], " at ", freq, " Hz misses by ", miss,
                " of max |Z|");
      }
    }
  }
  // SAGE spectra: the impedances, tipper and variances of the same program's impedance file,
  // each within 1e-6 relative, compared in the frame of the spectra (107 degrees).
  {
    Faults f("mt_metadata/tf_edi_spectra_in.edi");
    const auto ours = tidied("mt_metadata/tf_edi_spectra_in.edi");
    const auto theirs = partner("mt_metadata/tf_edi_spectra_out.edi");
    EXPECT_EQ(ours.size(), 33u);
    EXPECT_EQ(ours.size(), theirs.size());
    auto check = [&](const std::string& what, double freq, Complex a, Complex b) {
      const double miss = std::abs(a - b) / std::abs(b);
      if (!(miss <= 1e-6)) f.Add(what, what, " at ", freq, " Hz misses by ", miss, " relative");
    };
    for (const auto& [freq, o] : ours) {
      const auto it = near(theirs, freq);
      if (it == theirs.end()) {
        f.Add("freq", "no frequency ", freq, " in tf_edi_spectra_out.edi");
        continue;
      }
      const Row& t = it->second;
      for (std::size_t q = 0; q < 4; ++q) {
        check("Z" + kComponents[q], freq, o.z[q], t.z[q]);
        check("Z" + kComponents[q] + ".VAR", freq, o.var[q], t.var[q]);
      }
      for (std::size_t q = 0; q < 2; ++q) {
        check(q == 0 ? "TX" : "TY", freq, o.t[q], t.t[q]);
        check(q == 0 ? "TXVAR" : "TYVAR", freq, o.tvar[q], t.tvar[q]);
      }
    }
  }
  // Resistivity and phase only: curves gives the file's own values back to their written
  // precision, and shows no diagonal component.
  {
    Faults f("mt_metadata/tf_edi_rho_only.edi");
    const fs::path path = fs::path(STATICSHIFT_REALEDI_DIR) / "mt_metadata/tf_edi_rho_only.edi";
    const Edi in = Scan(ReadFileBytes(path));
    const CliRun r = Cli({"curves", path.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto table = CurvesTable(r.out);
    const Block* freq = in.Find("FREQ");
    ASSERT_TRUE(freq);
    ASSERT_EQ(table.size(), freq->values.size());
    for (const auto& [column, keyword] : std::vector<std::pair<std::size_t, std::string>>{
             {4, "RHOXY"}, {5, "RHOYX"}, {8, "PHSXY"}, {9, "PHSYX"}}) {
      const Block* b = in.Find(keyword);
      ASSERT_TRUE(b) << keyword;
      for (std::size_t k = 0; k < b->values.size(); ++k) {
        // The rows of the table by decreasing frequency; the file's rows may be in any order.
        const auto row = std::find_if(table.begin(), table.end(), [&](const auto& cells) {
          return std::fabs(Number(cells[1]) - freq->values[k].num) <= 1e-9 * freq->values[k].num;
        });
        if (row == table.end()) {
          f.Add("freq", "no row for ", freq->values[k].text, " Hz");
          continue;
        }
        const double got = Number((*row)[column]);
        if (!(std::fabs(got - b->values[k].num) <= HalfUnit(b->values[k].text))) {
          f.Add(keyword, keyword, " row ", k, ": curves ", (*row)[column], ", file ",
                b->values[k].text);
        }
      }
    }
    for (const auto& cells : table) {
      for (std::size_t column : {3, 6, 7, 10}) {
        if (!cells[column].empty()) f.Add("diagonal", "a diagonal column shows ", cells[column]);
      }
    }
  }
}

// With a half-space as the reference, no tie point whose tensor is ill-conditioned is used
// without a warning: the conditioning is worked out here from the tidied text's impedances.
TEST_F(RealEdiRoundTrip, NoIllConditionedTiePointWithoutAWarning) {
  const auto files = RealEdiFiles();
  if (files.empty()) GTEST_SKIP() << "no real EDI files at " << STATICSHIFT_REALEDI_DIR;
  const std::string model = tmp_.Write("half.mod", {"100 9999"});
  int tensor = 0, ill = 0;
  for (const auto& [name, path] : files) {
    const CliRun tidy = Cli({"tidy", path.string()});
    if (tidy.code != 0) continue;
    for (const char* at : {"1", "2", "3", "4"}) {
      const std::string report = (dir_ / "report.csv").string();
      const CliRun r = Cli({"correct", path.string(), "--model", model, "--report", report,
                            "--force", "--at", at, "-o", (dir_ / "out.edi").string()});
      const auto lines = testing::Lines(ReadFileBytes(report));
      if (lines.size() < 2) continue;
      // The cells by the header's names (the reference's name holds no comma here).
      std::map<std::string, std::string> cells;
      std::istringstream names(lines[0]), row(lines[1]);
      for (std::string column, cell;
           std::getline(names, column, ',') && std::getline(row, cell, ',');) {
        cells[column] = cell;
      }
      if (cells["method"] != "tensor" || cells["tie_point"].empty() ||
          cells["status"] != "corrected") {
        continue;
      }
      ++tensor;
      const std::size_t k = std::stoul(cells["tie_point"]) - 1;
      const Edi t = Scan(tidy.out);
      Tensor z;
      ASSERT_TRUE(LoadTensor(t, t.Find("FREQ")->values.size(), z)) << name;
      const auto& c = z.rows[k];
      const double ratio = std::abs(c[0].z * c[3].z - c[1].z * c[2].z) / std::abs(c[1].z * c[2].z);
      if (ratio < 0.1) {
        ++ill;
        EXPECT_NE(lines[1].find("ill-conditioned"), std::string::npos) << name << ": " << lines[1];
        EXPECT_NE(r.err.find("warning: the tensor at tie point"), std::string::npos) << name;
      } else {
        EXPECT_EQ(lines[1].find("ill-conditioned"), std::string::npos) << name << ": " << lines[1];
      }
    }
  }
  EXPECT_GE(tensor, 120);
  RecordProperty("ill_conditioned_tie_points", ill);
}

// The corrected file of the bundled site reads back as the corrected curves of the Output tab.
TEST_F(RealEdiRoundTrip, CorrectedSampleReadsBackAsTheOutputTab) {
  const std::string site = testing::SiteEdiPath();
  const std::string out = (dir_ / "site.edi").string();
  const CliRun tab = Cli({"correct", site, "--points", "13", "--at", "4"});
  ASSERT_EQ(tab.code, 0) << tab.err;
  ASSERT_EQ(Cli({"correct", site, "--points", "13", "--at", "4", "-o", out, "--force"}).code, 0);
  const CliRun curves = Cli({"curves", out});
  ASSERT_EQ(curves.code, 0) << curves.err;
  const Edi shown = Scan(tab.out), file = Scan(ReadFileBytes(out));
  const Block* freq = file.Find("FREQ");
  Tensor z;
  ASSERT_TRUE(freq && LoadTensor(file, freq->values.size(), z));
  const auto lines = testing::Lines(curves.out);
  ASSERT_EQ(lines.size(), freq->values.size() + 1);
  ASSERT_EQ(lines[0].rfind(
                "# i\tfreq\tperiod\trhoxx\trhoxy\trhoyx\trhoyy\tphsxx\tphsxy\tphsyx\tphsyy", 0),
            0u)
      << lines[0];
  struct Column {
    std::size_t column;   // in curves' table
    std::string keyword;  // block of the Output tab
    std::size_t q;        // tensor component
  };
  Faults f("data/sample/site.edi");
  for (const auto& [column, keyword, q] : {Column{4, "RHOXY", 1}, Column{5, "RHOYX", 2},
                                           Column{8, "PHSXY", 1}, Column{9, "PHSYX", 2}}) {
    const Block* four = shown.Find(keyword);
    ASSERT_TRUE(four && four->values.size() == freq->values.size()) << keyword;
    for (std::size_t k = 0; k < four->values.size(); ++k) {
      std::vector<std::string> cells;
      std::istringstream row(lines[k + 1]);
      for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
      ASSERT_GT(cells.size(), column) << lines[k + 1];
      if (!(std::fabs(Number(cells[1]) - freq->values[k].num) <= 1e-9 * freq->values[k].num)) {
        f.Add("freq", "curves row ", k, ": frequency ", cells[1], ", file ", freq->values[k].text);
      }
      // Four digits: within half a unit of the fourth digit of the shown value.
      const double got = Number(cells[column]), four_v = four->values[k].num;
      const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(four_v))) - 3);
      if (!(std::fabs(got - four_v) <= 0.5 * unit * (1 + 1e-9))) {
        f.Add(keyword + " tab", keyword, " row ", k, ": curves ", cells[column], ", Output tab ",
              four->values[k].text);
      }
      // Six digits against the file's own impedances.
      const Complex w = z.rows[k][q].z;
      const double expected =
          column < 8 ? 0.2 / freq->values[k].num * std::norm(w) : std::arg(w) * kDegree;
      if (!(std::fabs(got - expected) <= 5e-6 * std::fabs(expected))) {
        f.Add(keyword + " file", keyword, " row ", k, ": curves ", cells[column],
              ", the file's Z gives ", expected);
      }
    }
  }
}

}  // namespace
}  // namespace ss
