// The complete corrected EDI file of a site's correction: the sounding's document with the
// corrected tensors of the result, written by the window's "Save corrected EDI..." and by the
// command line alike.
#pragma once

#include <optional>
#include <string>

#include "app/sounding.h"
#include "correction/site_correction.h"
#include "io/edi/edi_complete.h"

namespace ss {

// The program and version written into the files it makes: "staticshift 0.1.0".
std::string ProgramVersion();

// The current time in UTC as "2026-12-17T02:30:00Z"; SOURCE_DATE_EPOCH (seconds), when set,
// fixes it so that a run can be repeated byte for byte.
std::string CorrectionDate();

// Composes the complete corrected file of the sounding corrected as result says, dated date;
// model_path names the layered model of a tensor correction in the record. Returns a message
// (beginning with a blank) when the document's blocks do not hold the rows that were corrected
// (tidy the file first), a corrected value is not a finite number, or a corrected impedance would
// be written as the file's placeholder for a missing number.
std::optional<std::string> BuildCorrectedEdi(const Sounding& sounding, const SiteResult& result,
                                             const std::string& model_path, const std::string& date,
                                             CorrectedEdi& out);

// The name the window proposes for the corrected file of input: "<stem>_ss.edi" beside it.
std::string CorrectedFileName(const std::string& input);

}  // namespace ss
