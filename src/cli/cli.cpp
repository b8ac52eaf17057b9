// Subcommand dispatch and the shared pieces of the command-line companion.
#include "cli/cli.h"

#include <charconv>
#include <ostream>

#include "cli/commands.h"

namespace ss {

namespace {

const char* const kUsage =
    "usage: staticshift-cli COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  curves FILE.edi            measured apparent resistivity and phase of every row\n"
    "  forward FILE.mod PERIOD... | --periods-of FILE.edi\n"
    "                             MT response of the layered model\n"
    "  temix FILE.tem             TEMIX data rows as \"Get Temix data\" reads them\n"
    "  forward-check              the 123 lines of \"MTforward\": expected beside computed\n"
    "  correct SITE.edi [SITE.edi ...] [--model FILE.mod] [--points N] [--at K]\n"
    "          [-o OUT.edi | -d DIR] [--plot FILE.png|FILE.svg] [--force] [--tidy]\n"
    "                             static shift correction of one site or a survey\n"
    "  synth MODEL.mod --shift-xy A --shift-yx B [--freqs HIGH:LOW:COUNT] [--noise PCT]\n"
    "        [--seed S] -o SITE.edi  synthetic sounding with a static shift\n"
    "  tidy FILE.edi              standard EDI file rewritten in the layout curves reads\n"
    "\n"
    "  --help                     this text\n";

}  // namespace

std::string Format17(double v) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 17);
  return std::string(buffer, result.ptr);
}

int UsageError(CliEnv& env, const std::string& message) {
  if (!message.empty()) env.err << "staticshift-cli: " << message << "\n";
  env.err << kUsage;
  return 2;
}

std::string TrimLeadingBlanks(const std::string& s) {
  const auto pos = s.find_first_not_of(' ');
  return pos == std::string::npos ? std::string() : s.substr(pos);
}

int RunCli(const std::vector<std::string>& args, CliEnv& env) {
  if (args.empty()) return UsageError(env, "no command given");
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h" || command == "help") {
    env.out << kUsage;
    return 0;
  }
  if (command == "curves") return CmdCurves(rest, env);
  if (command == "forward") return CmdForward(rest, env);
  if (command == "temix") return CmdTemix(rest, env);
  if (command == "forward-check") return CmdForwardCheck(rest, env);
  if (command == "correct") return CmdCorrect(rest, env);
  if (command == "synth") return CmdSynth(rest, env);
  if (command == "tidy") return CmdTidy(rest, env);
  return UsageError(env, "unknown command '" + command + "'");
}

}  // namespace ss
