// The EDI data blocks this program knows by name, in one table: which block carries the
// frequencies, the rotation angles, a part of an impedance component or its variance, an
// apparent resistivity or phase, a quantity computed from Z, spectra, or anything else.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace ss {

enum class EdiBlockRole {
  kFrequency,          // FREQ
  kRotation,           // ZROT
  kImpedance,          // ZXXR, ZXXI ... ZYYI
  kImpedanceVariance,  // ZXX.VAR ... ZYY.VAR
  kResistivity,        // RHOXX ... RHOYY, with .ERR or .VAR
  kPhase,              // PHSXX ... PHSYY (also written PHXX ... PHYY), with .ERR or .VAR
  kDerivedFromZ,       // other quantities computed from Z: ZSTRIKE, ZSKEW, ZELLIP, phase tensor...
  kSpectra,            // SPECTRA: one block per frequency, carrying its own FREQ=
  kOther,              // tipper, coherencies, other rotation angles, signal levels...
};

// What an error block holds beside its quantity: nothing (the quantity itself), a standard error
// (".ERR") or a variance (".VAR").
enum class EdiSpread { kNone, kError, kVariance };

struct EdiBlockKind {
  EdiBlockRole role = EdiBlockRole::kOther;
  int component = -1;  // 0..3 for xx, xy, yx, yy
  int part = -1;       // impedances: 0 real, 1 imaginary
  EdiSpread spread = EdiSpread::kNone;
};

// Classifies a block by its upper-case name ("ZXY.VAR", "TXR.EXP", "RHOYX.ERR").
EdiBlockKind ClassifyEdiBlock(std::string_view name);

// The tensor components in the order the program stores them: xx, xy, yx, yy.
inline constexpr std::array<const char*, 4> kEdiComponents = {"XX", "XY", "YX", "YY"};

// The fourteen blocks in the order "Get MT  tensor" reads them: the frequencies, the rotation
// angles, then for each component its real part, imaginary part and variance.
inline constexpr int kPositionalBlockCount = 14;
inline constexpr std::array<const char*, kPositionalBlockCount> kPositionalBlocks = {
    "FREQ",    "ZROT", "ZXXR", "ZXXI",    "ZXX.VAR", "ZXYR", "ZXYI",
    "ZXY.VAR", "ZYXR", "ZYXI", "ZYX.VAR", "ZYYR",    "ZYYI", "ZYY.VAR"};

// The position in kPositionalBlocks of component c's real part (p = 0), imaginary part (p = 1)
// or variance (p = 2).
constexpr int PositionalIndex(int component, int p) {
  return 2 + 3 * component + p;
}

}  // namespace ss
