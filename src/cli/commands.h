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

// Prints usage (with an optional message) on stderr and returns 2.
int UsageError(CliEnv& env, const std::string& message);
// The status message as the CLI reports it: leading blanks removed.
std::string TrimLeadingBlanks(const std::string& s);
bool IsHelp(const std::vector<std::string>& args);

}  // namespace ss
