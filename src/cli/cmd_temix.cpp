// staticshift-cli temix FILE.tem and staticshift-cli forward-check: the two actions behind the
// window's disabled controls, "Get Temix data" and "MTforward".
#include <ostream>

#include "cli/commands.h"
#include "forward/forward_check.h"
#include "io/temix_reader.h"

namespace ss {

// Prints the results of two library routines as text on standard output, with no output file.
// CmdTemix loads a file into lines, has ReadTemixData turn them into rows and prints these,
// returning 1 before the header if either step fails. CmdForwardCheck needs no input and prints
// either the check's lines or the table source.
int CmdTemix(const Invocation& call) {
  std::string path;
  if (const auto stop =
          call.Parse({{}, OnePositional(path, "temix takes exactly one TEMIX file")})) {
    return *stop;
  }
  CliEnv& env = call.env;
  TextLines lines;
  if (auto error = LoadTextFile(path, lines, kMaxInputBytes, true)) {
    ReportError(env, *error);
    return 1;
  }
  TemixData read;
  if (auto error = ReadTemixData(lines, read)) {
    ReportFileMessage(env.err, path, *error);
    return 1;
  }
  env.out << "# i\tperiod\trho\n";
  // Rows count from 1 in both arrays, so element 0 is not printed and read.rows is the last index.
  for (int i = 1; i <= read.rows; ++i) {
    env.out << i << '\t' << Format17(read.period[static_cast<std::size_t>(i)]) << '\t'
            << Format17(read.resistivity[static_cast<std::size_t>(i)]) << '\n';
  }
  return 0;
}

int CmdForwardCheck(const Invocation& call) {
  bool table_source = false;
  if (const auto stop = call.Parse({{FlagOption("--table-source", table_source)},
                                    NoPositionals("forward-check takes no arguments")})) {
    return *stop;
  }
  if (table_source) {
    call.env.out << ForwardCheckTableSource();
    return 0;
  }
  for (const std::string& line : ForwardCheckLines()) call.env.out << line << '\n';
  return 0;
}

}  // namespace ss
