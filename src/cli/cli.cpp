// The command-line companion's entry: the command looked up in the table, and the usage texts
// made from the table.
#include "cli/cli.h"

#include <ostream>

#include "cli/commands.h"

namespace ss {

namespace {

constexpr std::size_t kSummaryColumn = 29;

// The lines of a form after prefix, each later line aligned under the first.
std::string FormLines(const std::string& prefix, const std::string& form) {
  const std::string indent(prefix.size(), ' ');
  std::string text = prefix;
  for (const char c : form) {
    text += c;
    if (c == '\n') text += indent;
  }
  return text + "\n";
}

// left ("  NAME FORM" lines) with the summary at kSummaryColumn: on the last line when there is
// room for it, else on a line of its own.
std::string WithSummary(std::string left, const std::string& summary) {
  left.pop_back();                                // the last line's line feed
  const std::size_t last = left.rfind('\n') + 1;  // 0 when there is one line
  if (left.size() - last + 2 <= kSummaryColumn) {
    left.resize(last + kSummaryColumn, ' ');
  } else {
    left += "\n" + std::string(kSummaryColumn, ' ');
  }
  return left + summary + "\n";
}

}  // namespace

const Command* FindCommand(const std::string& name) {
  for (const Command& command : Commands()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

std::string CommandUsage(const Command& command) {
  std::string text;
  for (const std::string& form : command.forms) {
    text += FormLines((text.empty() ? "usage: " : "       ") + std::string("staticshift-cli ") +
                          command.name + " ",
                      form);
  }
  return text + command.description;
}

std::string ProgramUsage() {
  std::string text = "usage: staticshift-cli COMMAND [ARGS]\n\ncommands:\n";
  for (const Command& command : Commands()) {
    std::string forms;
    for (const std::string& form : command.forms) {
      forms += FormLines("  " + command.name + " ", form);
    }
    text += WithSummary(forms, command.summary);
  }
  text += "\n";
  text += WithSummary("  COMMAND --help\n", "the command's usage");
  text += WithSummary("  --help\n", "this text");
  return text;
}

std::optional<int> Invocation::Parse(const ArgSpec& spec) const {
  const ParsedArgs parsed = ParseArgs(args, spec);
  if (parsed.help) {
    env.out << CommandUsage(command);
    return 0;
  }
  if (!parsed.error.empty()) return UsageError(env, parsed.error);
  return std::nullopt;
}

int RunCli(const std::vector<std::string>& args, CliEnv& env) {
  if (args.empty()) return UsageError(env, "no command given");
  const std::string& name = args[0];
  if (name == "--help" || name == "-h" || name == "help") {
    env.out << ProgramUsage();
    return 0;
  }
  const Command* command = FindCommand(name);
  if (command == nullptr) return UsageError(env, "unknown command '" + name + "'");
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  return command->run(Invocation{*command, rest, env});
}

}  // namespace ss
