// The argument parser shared by staticshift-cli's commands, and the table of commands it serves.
#include "cli/arg_parser.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "common/cli_run.h"

namespace ss {
namespace {

// What a parse left behind, in one line: "help", "error: MESSAGE", or the values taken.
std::string Parse(const std::vector<std::string>& args, bool negative_numbers) {
  bool force = false;
  int points = -1;
  double noise = 0;
  std::string model, out, plot, files;
  ArgSpec spec{
      {FlagOption("--force", force), CountOption("--points", points),
       NumberOption("--noise", "a percentage >= 0",
                    [&noise](double v) {
                      noise = v;
                      return v >= 0;
                    }),
       TextOption("--model", "a file", model).Short("-m"), TextOption("-o", "a file name", out),
       TextOption("--plot", "a file name",
                  [&plot](const std::string& v) {
                    plot = v;
                    return v.size() > 4 && v.substr(v.size() - 4) == ".png";
                  })
           .IfRefused("--plot writes a .png file")},
      TakePositionals(1, 2, "one or two files",
                      [&files](std::size_t index, const std::string& arg) -> std::string {
                        if (arg == "bad") return "'bad' is refused";
                        files += (index == 0 ? "" : ",") + arg;
                        return {};
                      })};
  spec.positionals.negative_numbers = negative_numbers;
  const ParsedArgs parsed = ParseArgs(args, spec);
  if (parsed.help) return "help";
  if (!parsed.error.empty()) return "error: " + parsed.error;
  std::ostringstream s;
  s << "force=" << force << " points=" << points << " noise=" << noise << " model=" << model
    << " out=" << out << " plot=" << plot << " files=" << files;
  return s.str();
}

TEST(CliParser, TakesWhatTheCommandDeclares) {
  const std::string kDefaults = "force=0 points=-1 noise=0 model= out= plot= ";
  const struct {
    std::vector<std::string> args;
    bool negative_numbers;
    std::string want;
  } cases[] = {
      // Options and positionals in any order; a repeated option's last value counts.
      {{"a"}, false, kDefaults + "files=a"},
      {{"--force", "a", "b"}, false, "force=1 points=-1 noise=0 model= out= plot= files=a,b"},
      {{"a", "--points", "3", "--points", "0"},
       false,
       "force=0 points=0 noise=0 model= out= plot= files=a"},
      {{"--noise", "1e-1", "a"}, false, "force=0 points=-1 noise=0.1 model= out= plot= files=a"},
      {{"-m", "x.mod", "a"}, false, "force=0 points=-1 noise=0 model=x.mod out= plot= files=a"},
      {{"a", "--model", "y.mod"},
       false,
       "force=0 points=-1 noise=0 model=y.mod out= plot= files=a"},
      {{"--plot", "p.png", "a"}, false, "force=0 points=-1 noise=0 model= out= plot=p.png files=a"},
      // A value is the next argument as it is, even one that looks like an option.
      {{"-o", "--force", "a"}, false, "force=0 points=-1 noise=0 model= out=--force plot= files=a"},
      {{""}, false, kDefaults + "files="},  // an empty argument is a (bad) file name
      // Values missing, not of their kind, or refused: "NAME needs ..." as the name was typed.
      {{"a", "--points"}, false, "error: --points needs a whole number >= 0"},
      {{"--points", "x", "a"}, false, "error: --points needs a whole number >= 0"},
      {{"--points", "-1", "a"}, false, "error: --points needs a whole number >= 0"},
      {{"--points", "2147483648", "a"}, false, "error: --points needs a whole number >= 0"},
      {{"--points", "1.5", "a"}, false, "error: --points needs a whole number >= 0"},
      {{"--noise", "abc", "a"}, false, "error: --noise needs a percentage >= 0"},
      {{"--noise", "-2", "a"}, false, "error: --noise needs a percentage >= 0"},
      {{"a", "-m"}, false, "error: -m needs a file"},
      {{"a", "--model"}, false, "error: --model needs a file"},
      {{"--plot", "p.jpg", "a"}, false, "error: --plot writes a .png file"},
      // Unknown options, and the first error wins.
      {{"--bogus", "a"}, false, "error: unknown option '--bogus'"},
      {{"a", "-", "--points", "x"}, false, "error: unknown option '-'"},
      {{"a", "--force=1"}, false, "error: unknown option '--force=1'"},
      // Positional arguments: their count, and the command refusing one.
      {{}, false, "error: one or two files"},
      {{"--force"}, false, "error: one or two files"},
      {{"a", "b", "c"}, false, "error: one or two files"},
      {{"bad", "--bogus"}, false, "error: 'bad' is refused"},
      // Negative numbers are options unless the command takes them as positionals.
      {{"a", "-1"}, false, "error: unknown option '-1'"},
      {{"a", "-1"}, true, kDefaults + "files=a,-1"},
      {{"-.5", "--bogus"}, true, "error: unknown option '--bogus'"},
      // "--" ends the options.
      {{"--", "-x", "--force"}, false, kDefaults + "files=-x,--force"},
      {{"--", "--help"}, false, kDefaults + "files=--help"},
      // Help anywhere before "--" wins over every mistake.
      {{"--help"}, false, "help"},
      {{"--bogus", "-h"}, false, "help"},
      {{"a", "b", "c", "--points", "--help"}, false, "help"},
  };
  for (const auto& c : cases) {
    std::string args;
    for (const auto& a : c.args) args += " '" + a + "'";
    EXPECT_EQ(Parse(c.args, c.negative_numbers), c.want) << "args:" << args;
  }
}

// Every command in the table is reached through RunCli, prints its usage for --help and reports
// an unknown option in the same words, followed by the program's usage, which lists it.
TEST(CliParser, EveryCommandOfTheTable) {
  const std::string usage = ProgramUsage();
  std::set<std::string> names;
  for (const Command& command : Commands()) {
    SCOPED_TRACE(command.name);
    EXPECT_TRUE(names.insert(command.name).second) << "listed twice";
    EXPECT_EQ(FindCommand(command.name), &command);
    const std::string first_line = command.forms.at(0).substr(0, command.forms[0].find('\n'));
    EXPECT_NE(usage.find("\n  " + command.name + " " + first_line), std::string::npos);
    EXPECT_NE(usage.find(" " + command.summary + "\n"), std::string::npos);

    const testing::CliRun help = testing::Cli({command.name, "-h"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out, CommandUsage(command));
    EXPECT_EQ(help.out.rfind("usage: staticshift-cli " + command.name + " " + first_line + "\n", 0),
              0u);

    const testing::CliRun unknown = testing::Cli({command.name, "--no-such-option"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err, "staticshift-cli: unknown option '--no-such-option'\n" + usage);
  }
  EXPECT_EQ(FindCommand("no-such-command"), nullptr);
  EXPECT_EQ(testing::Cli({"help"}).out, usage);
  EXPECT_EQ(testing::Cli({"no-such-command"}).err,
            "staticshift-cli: unknown command 'no-such-command'\n" + usage);
}

// The usage texts keep a form's later lines under its start, and a summary beside a short form.
TEST(CliParser, UsageLayout) {
  const Command* correct = FindCommand("correct");
  ASSERT_NE(correct, nullptr);
  const std::string head =
      "usage: staticshift-cli correct SITE.edi [SITE.edi ...] [--model FILE.mod]\n"
      "                               [--tem FILE | --tem-data FILE] [--tem-station NAME] "
      "[--tem-frequency HZ]\n";
  EXPECT_EQ(CommandUsage(*correct).substr(0, head.size()), head);
  const std::string usage = ProgramUsage();
  EXPECT_NE(usage.find("\n  tidy FILE.edi              standard EDI file rewritten in the layout "
                       "curves reads\n"),
            std::string::npos);
  EXPECT_NE(
      usage.find(
          "\n  correct SITE.edi [SITE.edi ...] [--model FILE.mod]\n"
          "          [--tem FILE | --tem-data FILE] [--tem-station NAME] [--tem-frequency HZ]\n"
          "          [--tem-radius M] [--layers N] [--threads N] [--method scalar|tensor]\n"
          "          [--points N] [--at K|auto] [-o OUT.edi | -d DIR]\n"
          "          [--plot FILE.png|.svg|.jpg] [--report FILE.csv]\n"
          "          [--survey-plot FILE.png|.svg|.jpg] [--force] [--tidy | --no-tidy]\n"
          "                             static shift correction of one site or a "
          "survey\n"),
      std::string::npos);
}

}  // namespace
}  // namespace ss
