// Reader of the layered-earth model text: resistivity (ohm.m) and thickness (m) per layer, top
// layer first, the basement last (its thickness, written as 9999, is read but never used).
#pragma once

#include <optional>
#include <string>

#include "core/arrays.h"
#include "io/text_lines.h"

namespace ss {

struct LayeredModel {
  DArray model;    // 1-based: resistivities 1..p, then thicknesses p+1..2p
  int nmodel = 0;  // values the forward routine uses: 2p - 1
  int layers() const { return (nmodel + 1) / 2; }
};

// Words are taken in pairs whatever the line breaks (a byte-order mark before the first line
// skipped); a last unpaired word is ignored. Fails with
// the status message when the text is empty, has fewer than two words or a word of a pair is not
// a number. Any number of layers is read.
std::optional<std::string> ReadLayeredModel(const TextLines& lines, LayeredModel& out);

// The model as the text ReadLayeredModel reads back to the same values: one layer per line,
// resistivity and thickness each in its shortest exact form, the basement's thickness written
// as 9999.
TextLines WriteLayeredModel(const LayeredModel& m);

// Why a model read is no earth to compute a response of: the first layer whose resistivity, or
// (above the basement) whose thickness, is 0 or below or not a number. Nothing when it is one.
std::optional<std::string> CheckLayeredModel(const LayeredModel& m);

}  // namespace ss
