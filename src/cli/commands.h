// The commands of staticshift-cli (internal to the CLI): the table RunCli looks them up in, the
// usage texts made from it, and what a command is given when it runs.
//
// A new command is one row of the table in commands.cpp (name, summary, usage, function) and one
// cmd_NAME.cpp file with its function, which declares its options and positional arguments in an
// ArgSpec, hands them to Invocation::Parse and then does its work.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/arg_parser.h"
#include "cli/cli.h"
#include "cli/common.h"

namespace ss {

struct Command;

// A command being run.
struct Invocation {
  const Command& command;
  const std::vector<std::string>& args;  // after the command's name
  CliEnv& env;

  // Takes the arguments as spec declares them. Returns the exit code when the command stops
  // here: 0 after printing its usage for --help or -h, 2 after a usage error; nothing when it
  // goes on.
  std::optional<int> Parse(const ArgSpec& spec) const;
};

struct Command {
  std::string name;
  std::string summary;  // one line, in the program's usage
  // The arguments, one entry per way of calling the command; a line feed continues an entry on
  // the next line, aligned under its start.
  std::vector<std::string> forms;
  std::string description;  // what the command's usage says after its forms
  int (*run)(const Invocation& call);
};

// Every command, in the order the program's usage lists them.
const std::vector<Command>& Commands();
// The command called name, or nullptr.
const Command* FindCommand(const std::string& name);

// "usage: staticshift-cli NAME FORM" for each form, then the description: what NAME --help
// prints.
std::string CommandUsage(const Command& command);
// The list of commands with their forms and summaries: what --help prints, and what follows a
// usage error.
std::string ProgramUsage();

}  // namespace ss
