// The window's fixed status texts: the words the three readers ("Get MT  tensor", "Get TDEM
// model", "Get Temix data") and the reference curve stop with, exactly as the status bar shows
// them, their misspellings and leading or doubled blanks included. They are kept here, once.
//
// Every other message of the program is a sentence without a leading blank; the window's status
// bar sets it off with one (StatusText), and the command line prints it after "FILE: ".
#pragma once

#include <string>
#include <string_view>

namespace ss {

// The EDI reader.
inline constexpr std::string_view kNoEdiLoaded = "(no EDI file is loaded ?)";
inline constexpr std::string_view kNfreqNotFound =
    " end of file reached,  identifier NFREQ= not found. If exists please put space after NFREQ=";
inline constexpr std::string_view kFreqHeaderNotFound =
    " end of file reached,  identifier >FREQ not found";
inline constexpr std::string_view kBadFrequencyCount =
    "Error reading the number of the frequenciey: ";
inline constexpr std::string_view kTooManyFrequencies =
    "Maximum number of the freuency is 150, you have :";  // the count follows
inline constexpr std::string_view kBadFrequencies = "Error reading frequency data";
inline constexpr std::string_view kBadRotation = "Error reading rotation angles";
inline constexpr std::string_view kBadTensor = "Error reading tensor :";  // the label follows
// The model reader.
inline constexpr std::string_view kNoModelLoaded = "(no TDEM model is loaded?).";
inline constexpr std::string_view kBadModel = " Error reading TDEM model";
// The TEMIX reader.
inline constexpr std::string_view kTemixNotLoaded = "(no TEMIX file is loaded?).";
inline constexpr std::string_view kTemixNoData =
    " end of file reached,  identifier <DATA> not found";
inline constexpr std::string_view kTemixUnreadable = " Unable to read TEMIX data";
// The reference curve and "Adjust !".
inline constexpr std::string_view kNoTdemModel = " No TDEM model is loaded";
inline constexpr std::string_view kTdemNeedsMt = " TDEM curve need frequency data from MT";

// Whether message begins with one of the fixed texts (a message may add a hint after one).
bool IsFixedText(std::string_view message);

// message as a sentence stands elsewhere (after "FILE: ", in parentheses): a fixed text without
// the blank it begins with in the status bar.
std::string_view Unpadded(std::string_view message);

// What the status bar shows for message: a fixed text as it is, nothing for nothing, any other
// message after one blank.
std::string StatusText(std::string_view message);

}  // namespace ss
