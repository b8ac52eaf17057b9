// What a TEM file holds, told from its text, and the reading of measured transients from any file
// that holds them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/tem_sounding.h"
#include "io/tem/zonge_avg.h"
#include "io/tem/zonge_mde.h"
#include "io/text_lines.h"

namespace ss {

enum class TemFileKind {
  kUnknown,
  kTemix,          // TEMIX text: apparent resistivity after a "<DATA>" line
  kColumns,        // two columns: time in ms and apparent resistivity
  kZongeAvg,       // a Zonge TEMAVG .AVG file: transients and apparent resistivity per station
  kTransientText,  // our text of transients as measured (transient_text.h)
  kLayeredModel,   // a layered model (.mod): resistivity and thickness pairs, the last 9999
};

// Tells what the text is, in this order: a Zonge AVG column header (Station, Time and Magnitude
// or RampAppRes); a "<DATA>" line; the "data time dbdt" line of our transient text, or a first
// line "loop square" or "loop circle"; only numbers, in pairs, the last 9999 (a model's
// basement); lines of two numbers or more; else unknown. A byte-order mark before the first line
// is skipped.
TemFileKind RecognizeTemFile(const TextLines& lines);

// What a kind of file holds, for messages: "a layered model", "TEMIX apparent resistivity"...
const char* TemFileKindName(TemFileKind kind);

// Measured transients from our text or from a Zonge AVG file (mde: the lines of its .mde file,
// empty when there is none; choice says which of its rows). Our text holds one sounding: a
// station asked for must be the one its station line names, and it has no base frequency or
// component to choose. Other files are refused with what they are ("this is a layered model: use
// --model"). Notes get what a caller may print; out is set only when the reading succeeds.
std::optional<std::string> ReadTemTransients(const TextLines& lines, const TextLines& mde,
                                             const AvgChoice& choice, TemSounding& out,
                                             std::vector<std::string>& notes);

// Whether a choice can be asked of a file of one sounding whose station is named station (empty
// when the file names none): only the choice of that station, or no choice at all. what names
// the file's form in the message ("our transient text", "TEMIX").
std::optional<std::string> CheckOneSoundingChoice(const AvgChoice& choice,
                                                  const std::string& station,
                                                  const std::string& what);

// Loads the file at path, and the .mde file beside a Zonge AVG file, and reads them as
// ReadTemTransients does; source names the file.
std::optional<std::string> LoadTemTransients(const std::string& path, const AvgChoice& choice,
                                             TemSounding& out, std::vector<std::string>& notes);

// Loads the file at path and, when it is a Zonge AVG file, the .mde file beside it (mde is left
// empty otherwise).
std::optional<std::string> LoadTemFiles(const std::string& path, TextLines& lines, TextLines& mde);

// The files the reading of the TEM file at path may take, for a run to keep them from its
// outputs: path, and the .mde file beside it when there is one (whatever path holds).
std::vector<std::string> TemInputFiles(const std::string& path);

}  // namespace ss
