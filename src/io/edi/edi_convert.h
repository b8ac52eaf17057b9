// Impedances computed from the other forms an EDI file may hold its transfer function in: the
// cross-power spectra of a >=SPECTRASECT section, or apparent resistivity and phase blocks
// (>RHOXY, >PHSXY ...) without impedance blocks. "Tidy EDI" writes what comes out as impedance
// blocks, so that the reader of "Get MT  tensor" takes these files too.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/tensor.h"
#include "io/edi/edi_document.h"

namespace ss {

// One frequency of a converted transfer function.
struct TransferRow {
  std::string freq_text;            // the frequency as the file writes it
  std::string rotation_text;        // the angle of the frame the impedances are in, as written
  TensorRow tensor;                 // freq, z, known and var (NaN where unknown)
  std::array<complex, 2> tipper{};  // Tx, Ty, when the file holds a vertical field
  std::array<bool, 2> tipper_known{};
  std::array<double, 2> tipper_var{};  // NaN where unknown
};

struct TransferFunction {
  std::vector<TransferRow> rows;  // in file order
  bool has_tipper = false;
  bool has_rotation = false;  // the file gives the frame's angle (ROTSPEC=, >RHOROT, >ZROT)
  std::string source;         // what was converted, for the tidy report
  // The channel ids the impedances come from, for the >=MTSECT section tidy writes:
  // {"HX", "251.025"}, {"EY", "255.025"}... Empty for resistivity and phase.
  std::vector<std::pair<std::string, std::string>> channels;
};

// Impedances (rows EX, EY; columns HX, HY) and tipper from the >SPECTRA blocks:
// Z = C[o,r]·C[h,r]^-1, with C the complex cross-power matrix of each block, h the local
// magnetic channels, o the electric ones and r the reference pair (remote RX/RY, else a second
// HX/HY, else a second EX/EY, else the local HX/HY). Variances from the residual powers and
// AVGT=. A cross-power equal to EMPTY makes only the outputs that need it unknown. The rotation
// angle of a row is its block's ROTSPEC=, 0 without one. Returns a message (beginning with a
// blank) when the spectra cannot be used, a ROTSPEC= that is not an angle among them.
std::optional<std::string> SpectraToImpedances(const EdiDocument& doc, TransferFunction& out);

// Impedances from apparent resistivity and phase: |Z| = sqrt(5·f·rho), argument = the phase as
// written; variances from the .ERR (or .VAR) blocks when present. Components without blocks are
// unknown. Returns a message (beginning with a blank) when the blocks cannot be used.
std::optional<std::string> ResistivityPhaseToImpedances(const EdiDocument& doc,
                                                        TransferFunction& out);

}  // namespace ss
