// Classification of EDI data blocks by name.
#include "io/edi/edi_blocks.h"

namespace ss {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The component at the start of s ("XY..."), or -1.
int ComponentAt(std::string_view s) {
  for (int c = 0; c < 4; ++c) {
    if (StartsWith(s, kEdiComponents[c])) return c;
  }
  return -1;
}

// ".ERR", ".VAR" or nothing; anything else is not a spread suffix.
bool ReadSpread(std::string_view suffix, EdiSpread& spread) {
  if (suffix.empty()) {
    spread = EdiSpread::kNone;
  } else if (suffix == ".ERR") {
    spread = EdiSpread::kError;
  } else if (suffix == ".VAR") {
    spread = EdiSpread::kVariance;
  } else {
    return false;
  }
  return true;
}

// "RHO" + component + spread, "PHS" + ..., "PH" + ...: a resistivity or phase block of one
// component.
bool ReadResistivityOrPhase(std::string_view name, EdiBlockKind& kind) {
  std::string_view rest;
  if (StartsWith(name, "RHO")) {
    kind.role = EdiBlockRole::kResistivity;
    rest = name.substr(3);
  } else if (StartsWith(name, "PHS")) {
    kind.role = EdiBlockRole::kPhase;
    rest = name.substr(3);
  } else if (StartsWith(name, "PH")) {
    kind.role = EdiBlockRole::kPhase;
    rest = name.substr(2);
  } else {
    return false;
  }
  kind.component = ComponentAt(rest);
  return kind.component >= 0 && ReadSpread(rest.substr(2), kind.spread);
}

}  // namespace

EdiBlockKind ClassifyEdiBlock(std::string_view name) {
  EdiBlockKind kind;
  if (name == "FREQ") {
    kind.role = EdiBlockRole::kFrequency;
    return kind;
  }
  if (name == "ZROT") {
    kind.role = EdiBlockRole::kRotation;
    return kind;
  }
  if (name == "SPECTRA") {
    kind.role = EdiBlockRole::kSpectra;
    return kind;
  }
  // The rotation angles of the resistivity and phase blocks are kept as they are.
  if (name == "RHOROT") return kind;
  if (StartsWith(name, "Z")) {
    const int c = ComponentAt(name.substr(1));
    if (c >= 0 && name.size() == 4 && (name[3] == 'R' || name[3] == 'I')) {
      kind.role = EdiBlockRole::kImpedance;
      kind.component = c;
      kind.part = name[3] == 'R' ? 0 : 1;
      return kind;
    }
    if (c >= 0 && name.substr(3) == ".VAR") {
      kind.role = EdiBlockRole::kImpedanceVariance;
      kind.component = c;
      kind.spread = EdiSpread::kVariance;
      return kind;
    }
    // ZSTRIKE, ZSKEW, ZELLIP and every other Z block describe the impedances.
    kind.role = EdiBlockRole::kDerivedFromZ;
    return kind;
  }
  EdiBlockKind rho_phase;
  if (ReadResistivityOrPhase(name, rho_phase)) return rho_phase;
  // Other resistivities and phases (determinant, averages) and the phase tensor PXX ... PYY are
  // computed from Z as well.
  if (StartsWith(name, "RHO") || StartsWith(name, "PHS") ||
      (name.size() >= 3 && name[0] == 'P' && ComponentAt(name.substr(1)) >= 0)) {
    kind.role = EdiBlockRole::kDerivedFromZ;
    return kind;
  }
  return kind;
}

}  // namespace ss
