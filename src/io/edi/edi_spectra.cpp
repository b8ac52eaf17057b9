// Impedances from the cross-power spectra of an EDI spectra section.
//
// Each >SPECTRA block holds NCHAN·NCHAN real numbers, row by row whatever the line breaks: the
// auto-powers on the diagonal, the real parts of the cross-powers below it and their imaginary
// parts above it, so that C[i][j] = <X_i X_j*> = M[j][i] - i·M[i][j] for i < j. The channels are
// the ids listed after "//" in >=SPECTRASECT (else the >HMEAS/>EMEAS lines in order), each one's
// type taken from its measurement line. Channels are placed by position: files repeat the local
// ids for remote channels, so the k-th listing of an id is the k-th measurement with that id.
#include <cmath>
#include <complex>
#include <string_view>

#include "core/ascii_case.h"
#include "core/numconv.h"
#include "io/edi/edi_convert.h"

namespace ss {

namespace {

using cplx = std::complex<long double>;

// The words of a line, split at blanks and commas.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() &&
           (line[i] == ' ' || line[i] == '\t' || line[i] == ',' || line[i] == '\r')) {
      ++i;
    }
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',' &&
           line[i] != '\r') {
      ++i;
    }
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

struct Channel {
  std::string id;     // as written
  double number = 0;  // the id as a number, for comparison
  bool numeric = false;
  std::string type;  // upper case: "HX", "EY", "RX"...
};

bool SameId(const Channel& a, const Channel& b) {
  return a.numeric && b.numeric ? a.number == b.number : a.id == b.id;
}

Channel MakeChannel(std::string_view id) {
  Channel c;
  c.id = std::string(id);
  c.numeric = StrToDouble(id, c.number);
  return c;
}

// The measurements of the file, in order.
std::vector<Channel> ReadMeasurements(const EdiDocument& doc) {
  std::vector<Channel> out;
  for (const auto& s : doc.sections) {
    if (s.name != "HMEAS" && s.name != "EMEAS") continue;
    std::string id;
    std::string type;
    for (const auto& o : ParseEdiOptions(doc.lines()[s.line])) {
      if (o.key == "ID") id = o.value;
      if (o.key == "CHTYPE") type = UpperCase(o.value);
    }
    Channel c = MakeChannel(id);
    c.type = type;
    out.push_back(std::move(c));
  }
  return out;
}

// The ids listed after "//" in the spectra section; nothing when it lists none.
std::vector<std::string> ListedIds(const EdiDocument& doc, const EdiSection& section) {
  std::vector<std::string> ids;
  std::int32_t count = -1;
  for (std::size_t i = section.line; i < section.end; ++i) {
    std::string_view line = doc.lines()[i];
    if (count < 0) {
      const std::size_t slash = line.find("//");
      if (slash == std::string_view::npos) continue;
      line = line.substr(slash + 2);
      auto words = Words(line);
      if (words.empty() || !StrToInt32(words.front(), count) || count < 0) return {};
      for (std::size_t w = 1; w < words.size() && ids.size() < static_cast<std::size_t>(count);
           ++w) {
        ids.emplace_back(words[w]);
      }
      continue;
    }
    for (auto w : Words(line)) {
      // Option lines (NCHAN=7, SECTID="A") may follow the count.
      if (w.find('=') != std::string_view::npos) break;
      if (ids.size() < static_cast<std::size_t>(count)) ids.emplace_back(w);
    }
  }
  return ids;
}

// Positions of the channels the impedances need, -1 where absent.
struct Roles {
  int hx = -1, hy = -1, hz = -1, ex = -1, ey = -1, rx = -1, ry = -1;
  std::string reference;  // how the reference pair was chosen, for the report
};

int Nth(const std::vector<Channel>& channels, std::string_view type, int n) {
  for (std::size_t i = 0; i < channels.size(); ++i) {
    if (channels[i].type == type && n-- == 0) return static_cast<int>(i);
  }
  return -1;
}

Roles AssignRoles(const std::vector<Channel>& channels) {
  Roles r;
  r.hx = Nth(channels, "HX", 0);
  r.hy = Nth(channels, "HY", 0);
  r.hz = Nth(channels, "HZ", 0);
  r.ex = Nth(channels, "EX", 0);
  r.ey = Nth(channels, "EY", 0);
  struct Choice {
    const char* x;
    const char* y;
    int nth;
    const char* label;
  };
  for (const Choice& c :
       {Choice{"RX", "RY", 0, "remote RX/RY"}, Choice{"RHX", "RHY", 0, "remote RHX/RHY"},
        Choice{"HX", "HY", 1, "remote HX/HY"}, Choice{"EX", "EY", 1, "remote EX/EY"},
        Choice{"HX", "HY", 0, "local HX/HY"}}) {
    const int x = Nth(channels, c.x, c.nth);
    const int y = Nth(channels, c.y, c.nth);
    if (x >= 0 && y >= 0) {
      r.rx = x;
      r.ry = y;
      r.reference = c.label;
      return r;
    }
  }
  return r;
}

// The cross-power matrix of one block, with which entries are known.
class CrossPowers {
 public:
  CrossPowers(const std::vector<EdiValue>& m, std::size_t n) : n_(n), c_(n * n), known_(n * n) {
    for (std::size_t i = 0; i < n; ++i) {
      const EdiValue& d = m[i * n + i];
      c_[i * n + i] = cplx(d.number, 0);
      known_[i * n + i] = !d.missing();
      for (std::size_t j = i + 1; j < n; ++j) {
        const EdiValue& below = m[j * n + i];  // real part
        const EdiValue& above = m[i * n + j];  // imaginary part
        const bool known = !below.missing() && !above.missing();
        c_[i * n + j] = cplx(below.number, -static_cast<long double>(above.number));
        c_[j * n + i] = cplx(below.number, above.number);
        known_[i * n + j] = known_[j * n + i] = known;
      }
    }
  }
  cplx operator()(int i, int j) const { return c_[Index(i, j)]; }
  bool Known(int i, int j) const { return known_[Index(i, j)]; }

 private:
  std::size_t Index(int i, int j) const {
    return static_cast<std::size_t>(i) * n_ + static_cast<std::size_t>(j);
  }
  std::size_t n_;
  std::vector<cplx> c_;
  std::vector<bool> known_;
};

bool Finite(cplx z) {
  return std::isfinite(z.real()) && std::isfinite(z.imag());
}

// The transfer function of output channel o on the local magnetic pair, and its variances.
struct OutputRow {
  std::array<cplx, 2> z{};
  std::array<bool, 2> known{};
  std::array<double, 2> var{};
};

class Estimator {
 public:
  Estimator(const CrossPowers& c, const Roles& roles, double avgt, bool has_avgt)
      : c_(c), h_{roles.hx, roles.hy}, r_{roles.rx, roles.ry}, avgt_(avgt), has_avgt_(has_avgt) {
    ok_ = c.Known(h_[0], r_[0]) && c.Known(h_[0], r_[1]) && c.Known(h_[1], r_[0]) &&
          c.Known(h_[1], r_[1]);
    if (!ok_) return;
    // A = C[h,r] and its inverse.
    const cplx a00 = c(h_[0], r_[0]), a01 = c(h_[0], r_[1]);
    const cplx a10 = c(h_[1], r_[0]), a11 = c(h_[1], r_[1]);
    const cplx det = a00 * a11 - a01 * a10;
    ok_ = det != cplx(0, 0) && Finite(det);
    if (!ok_) return;
    inv_ = {{{a11 / det, -a01 / det}, {-a10 / det, a00 / det}}};
    // Sig = C[r,h]^-1 · C[r,r] · (C[r,h]^-1)^H with C[r,h]^-1 = (A^-1)^H: only its diagonal.
    sig_known_ = c.Known(r_[0], r_[0]) && c.Known(r_[0], r_[1]) && c.Known(r_[1], r_[1]);
    for (int b = 0; b < 2 && sig_known_; ++b) {
      cplx s = 0;
      for (int k = 0; k < 2; ++k) {
        for (int l = 0; l < 2; ++l) s += std::conj(inv_[k][b]) * c(r_[k], r_[l]) * inv_[l][b];
      }
      sig_[b] = s;
    }
  }

  OutputRow Row(int o) const {
    OutputRow row;
    if (!ok_ || o < 0 || !c_.Known(o, r_[0]) || !c_.Known(o, r_[1])) return row;
    for (int b = 0; b < 2; ++b) {
      row.z[b] = c_(o, r_[0]) * inv_[0][b] + c_(o, r_[1]) * inv_[1][b];
      row.known[b] = Finite(row.z[b]);
      row.var[b] = std::nan("");
    }
    if (!row.known[0] || !row.known[1]) {
      row.known = {false, false};
      return row;
    }
    // Res = C[o,o] - Z·C[h,o] - C[o,h]·Z^H + Z·C[h,h]·Z^H, over AVGT.
    const bool res_known = has_avgt_ && avgt_ > 0 && sig_known_ && c_.Known(o, o) &&
                           c_.Known(h_[0], o) && c_.Known(h_[1], o) && c_.Known(h_[0], h_[0]) &&
                           c_.Known(h_[0], h_[1]) && c_.Known(h_[1], h_[1]);
    if (!res_known) return row;
    cplx res = c_(o, o);
    for (int b = 0; b < 2; ++b) {
      res -= row.z[b] * c_(h_[b], o) + c_(o, h_[b]) * std::conj(row.z[b]);
      for (int k = 0; k < 2; ++k) res += row.z[b] * c_(h_[b], h_[k]) * std::conj(row.z[k]);
    }
    res /= static_cast<long double>(avgt_);
    for (int b = 0; b < 2; ++b) {
      const long double v = std::abs(res * sig_[b]);
      if (std::isfinite(v)) row.var[b] = static_cast<double>(v);
    }
    return row;
  }

 private:
  const CrossPowers& c_;
  int h_[2];
  int r_[2];
  double avgt_;
  bool has_avgt_;
  bool ok_ = false;
  bool sig_known_ = false;
  std::array<std::array<cplx, 2>, 2> inv_{};
  std::array<cplx, 2> sig_{};
};

complex ToComplex(cplx z) {
  return complex{z.real(), z.imag()};
}

}  // namespace

std::optional<std::string> SpectraToImpedances(const EdiDocument& doc, TransferFunction& out) {
  out = TransferFunction{};
  const EdiSection* section = doc.Section("=SPECTRASECT");
  const std::vector<Channel> measurements = ReadMeasurements(doc);
  std::vector<Channel> channels;
  const std::vector<std::string> ids =
      section != nullptr ? ListedIds(doc, *section) : std::vector<std::string>{};
  if (ids.empty()) {
    // Without a list, the measurement lines in order: as many as NCHAN= says, when it says.
    channels = measurements;
    std::int32_t nchan = 0;
    for (std::size_t i = section != nullptr ? section->line : 0;
         section != nullptr && i < section->end; ++i) {
      for (const auto& o : ParseEdiOptions(doc.lines()[i])) {
        if (o.key == "NCHAN" && StrToInt32(o.value, nchan) && nchan > 0 &&
            static_cast<std::size_t>(nchan) < channels.size()) {
          channels.resize(static_cast<std::size_t>(nchan));
        }
      }
    }
  } else {
    std::vector<Channel> listed;
    listed.reserve(ids.size());
    for (const auto& id : ids) listed.push_back(MakeChannel(id));
    for (std::size_t k = 0; k < listed.size(); ++k) {
      Channel c = listed[k];
      int earlier = 0;
      for (std::size_t j = 0; j < k; ++j) earlier += SameId(listed[j], c) ? 1 : 0;
      const Channel* found = nullptr;
      const Channel* first = nullptr;
      for (const auto& m : measurements) {
        if (!SameId(m, c)) continue;
        if (first == nullptr) first = &m;
        if (earlier-- == 0) {
          found = &m;
          break;
        }
      }
      if (found == nullptr) found = first;
      if (found == nullptr) {
        return "Cannot convert the spectra: channel " + ids[k] +
               " of >=SPECTRASECT has no >HMEAS or >EMEAS line";
      }
      c.type = found->type;
      channels.push_back(std::move(c));
    }
  }
  if (channels.empty()) return std::string("Cannot convert the spectra: no channels are defined");
  const Roles roles = AssignRoles(channels);
  if (roles.hx < 0 || roles.hy < 0) {
    return std::string("Cannot convert the spectra: no HX and HY channels");
  }
  if (roles.ex < 0 && roles.ey < 0) {
    return std::string("Cannot convert the spectra: no EX or EY channel");
  }
  const std::size_t n = channels.size();

  for (const auto& b : doc.blocks) {
    if (b.kind.role != EdiBlockRole::kSpectra) continue;
    const EdiOption* freq = b.Option("FREQ");
    TransferRow row;
    double f = 0;
    if (freq == nullptr || !StrToDouble(freq->value, f)) {
      return "Cannot convert the spectra: a >SPECTRA block has no FREQ= (line " +
             std::to_string(b.header + 1) + ")";
    }
    if (b.values.size() != n * n) {
      return "Cannot convert the spectra: the block at FREQ=" + freq->value + " holds " +
             std::to_string(b.values.size()) + " values, not " + std::to_string(n * n) + " for " +
             std::to_string(n) + " channels";
    }
    for (std::size_t i = 0; i < b.values.size(); ++i) {
      if (b.values[i].kind == EdiValueKind::kNotANumber) {
        return "Cannot convert the spectra: the block at FREQ=" + freq->value + ", value " +
               std::to_string(i + 1) + " \"" + b.values[i].text + "\" is not a number";
      }
    }
    row.freq_text = freq->value;
    row.tensor.freq = f;
    // The frame of the spectra: ROTSPEC= when given (an angle it does not give is refused
    // rather than taken as 0), else 0.
    const EdiOption* rot = b.Option("ROTSPEC");
    double angle = 0;
    if (rot != nullptr && !(StrToDouble(rot->value, angle) && std::isfinite(angle))) {
      return "Cannot convert the spectra: the block at FREQ=" + freq->value +
             " has ROTSPEC=" + rot->value + ", which is not an angle in degrees (line " +
             std::to_string(b.header + 1) + ")";
    }
    if (rot != nullptr) {
      row.rotation_text = rot->value;
      out.has_rotation = true;
    } else {
      row.rotation_text = "0";
    }
    const EdiOption* avgt_option = b.Option("AVGT");
    double avgt = 0;
    const bool has_avgt = avgt_option != nullptr && StrToDouble(avgt_option->value, avgt);

    const CrossPowers c(b.values, n);
    const Estimator estimate(c, roles, avgt, has_avgt);
    for (std::size_t a = 0; a < 2; ++a) {
      const OutputRow zr = estimate.Row(a == 0 ? roles.ex : roles.ey);
      for (std::size_t col = 0; col < 2; ++col) {
        const std::size_t k = 2 * a + col;
        row.tensor.z[k] = ToComplex(zr.z[col]);
        row.tensor.known[k] = zr.known[col];
        row.tensor.var[k] = zr.known[col] ? zr.var[col] : std::nan("");
      }
    }
    if (roles.hz >= 0) {
      const OutputRow t = estimate.Row(roles.hz);
      for (std::size_t col = 0; col < 2; ++col) {
        row.tipper[col] = ToComplex(t.z[col]);
        row.tipper_known[col] = t.known[col];
        row.tipper_var[col] = t.known[col] ? t.var[col] : std::nan("");
      }
    }
    out.rows.push_back(std::move(row));
  }
  if (out.rows.empty()) return std::string("Cannot convert the spectra: no >SPECTRA blocks");
  out.has_tipper = roles.hz >= 0;
  out.source =
      "the spectra of " + std::to_string(n) + " channels (reference " + roles.reference + ")";
  auto add = [&](const char* label, int i) {
    if (i >= 0) out.channels.emplace_back(label, channels[static_cast<std::size_t>(i)].id);
  };
  add("HX", roles.hx);
  add("HY", roles.hy);
  add("HZ", roles.hz);
  add("EX", roles.ex);
  add("EY", roles.ey);
  if (roles.rx != roles.hx) {
    add("RX", roles.rx);
    add("RY", roles.ry);
  }
  return std::nullopt;
}

}  // namespace ss
