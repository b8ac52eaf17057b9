// What the commands of staticshift-cli share: loading a sounding or a model the way the window
// does, the two ways of reporting a failure, and usage errors. (Format17, the number format of
// every table the commands print, is declared in cli.h with the rest of the public interface.)
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/sounding.h"
#include "cli/arg_parser.h"
#include "cli/cli.h"
#include "io/edi/edi_tidy.h"
#include "io/model_reader.h"

namespace ss {

// Whether a command tidies an EDI file before "Get MT  tensor": when the reader refuses the text
// or would take a placeholder for data (the default), always (--tidy) or never (--no-tidy).
enum class TidyMode { kAuto, kAlways, kNever };

// The options --tidy and --no-tidy, which set mode.
std::vector<Option> TidyOptions(TidyMode& mode);

// Loads the text of the EDI file at path (as the file chooser does) and, when tidy is set,
// tidies it as "Tidy EDI" does (keeping the rows rows says). Failures go to stderr
// ("staticshift-cli: ..." for a file that cannot be read, "FILE: MESSAGE" for one that cannot be
// tidied), and so does the tidy report line on success. Returns the text, or nothing on failure;
// record (when given) gets what the tidy changed.
std::shared_ptr<const TextLines> LoadEdiForCli(const std::string& path, bool tidy, CliEnv& env,
                                               TidyRows rows = TidyRows::kComplete,
                                               std::optional<TidyRecord>* record = nullptr);
// Loads path and reads its sounding as "Get MT  tensor" does, tidying first as mode says; an
// automatic tidy is told on stderr ("FILE: tidied first: ..."). On failure prints "FILE:
// MESSAGE" lines on stderr and returns false. placeholders says what the reader does with
// components the file lacks; when it marks them unknown, tidy keeps every row that has a
// component (the others stay placeholders), and a placeholder so marked needs no tidying.
bool ReadSoundingForCli(const std::string& path, TidyMode mode, CliEnv& env,
                        Placeholders placeholders, Sounding& out);
// Loads path and reads it as "Get TDEM model" reads a layered model (a resistivity or thickness of
// 0 or below refused); failures go to stderr as LoadEdiForCli's do. Returns false on failure.
bool ReadModelForCli(const std::string& path, CliEnv& env, LayeredModel& out);

// Whether an output named so goes to standard output: "-", or /dev/stdout (a link to whatever
// standard output is, which no output file may be).
bool IsStandardOutput(const std::string& path);

// Writes lines to path as every output file is written (see WriteFileSafely), or to standard
// output when path names it. Returns the message of a write that failed.
std::optional<std::string> WriteOutput(CliEnv& env, const std::string& path, const TextLines& lines,
                                       bool force, const std::vector<std::string>& inputs);

// "staticshift-cli: MESSAGE" on stderr: a file that cannot be opened or written, or a run that
// cannot start.
void ReportError(CliEnv& env, const std::string& message);
// A message of the readers in the command line's words: a refusal that ends where the user chooses
// (a layered model given as TEM data, a file of several stations) names the option that does.
std::string CommandLineWords(std::string_view message);

// "FILE: MESSAGE" on err (a fixed text of the window without its leading blank): what an action
// said about the file it worked on.
void ReportFileMessage(std::ostream& err, const std::string& file, const std::string& message);

// Prints "staticshift-cli: MESSAGE" (when there is one) and the program's usage on stderr and
// returns 2, the exit code of a usage error.
int UsageError(CliEnv& env, const std::string& message);

}  // namespace ss
