// The subcommands of staticshift-cli (internal to the CLI).
#pragma once

#include <string>
#include <vector>

#include "cli/cli.h"

namespace ss {

int CmdCurves(const std::vector<std::string>& args, CliEnv& env);
int CmdForward(const std::vector<std::string>& args, CliEnv& env);
int CmdTemix(const std::vector<std::string>& args, CliEnv& env);
int CmdForwardCheck(const std::vector<std::string>& args, CliEnv& env);
int CmdCorrect(const std::vector<std::string>& args, CliEnv& env);
int CmdSynth(const std::vector<std::string>& args, CliEnv& env);
int CmdTidy(const std::vector<std::string>& args, CliEnv& env);

// Whether a command tidies an EDI file before "Get MT  tensor": when the reader refuses the text
// or would take a placeholder for data (the default), always (--tidy) or never (--no-tidy).
enum class TidyMode { kAuto, kAlways, kNever };

// Loads path into the EDI view as the file chooser does and, when tidy is set, runs "Tidy EDI"
// on it. Failures go to stderr ("staticshift-cli: ..." for a file that cannot be read,
// "FILE: MESSAGE" for one that cannot be tidied), and so does the tidy report line on success.
// Returns false on failure.
bool LoadEdiForCli(FormState& state, const std::string& path, bool tidy, CliEnv& env);
// Loads path and runs "Get MT  tensor", tidying first as mode says; an automatic tidy is told
// on stderr ("FILE: tidied first: ..."). On failure prints "FILE: MESSAGE" lines on stderr and
// returns false.
bool ReadSoundingForCli(FormState& state, const std::string& path, TidyMode mode, CliEnv& env);

// Loads path into the model view as the chooser does and runs "Get TDEM model"; failures go to
// stderr. Returns false on failure.
bool GetTdemModelForCli(FormState& state, const std::string& path, CliEnv& env);

// Prints usage (with an optional message) on stderr and returns 2.
int UsageError(CliEnv& env, const std::string& message);
// The status message as the CLI reports it: leading blanks removed.
std::string TrimLeadingBlanks(const std::string& s);
bool IsHelp(const std::vector<std::string>& args);
// The value of the option at args[i]: moves i on to it and sets value; false when it is missing.
bool NextArg(const std::vector<std::string>& args, std::size_t& i, std::string& value);

}  // namespace ss
