// Running staticshift-cli's commands in process, and temporary input files, for CLI tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "io/text_lines.h"

namespace ss::testing {

struct CliRun {
  int code;
  std::string out, err;
};

// Runs the command without plotting; terminal tells whether stderr counts as a terminal.
inline CliRun Cli(const std::vector<std::string>& args, bool terminal = false) {
  std::ostringstream out, err;
  CliEnv env{out, err, {}, terminal};
  const int code = RunCli(args, env);
  return {code, out.str(), err.str()};
}

// The lines of a command's output.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Writes bytes, or lines each ended by a line feed, to a file in the test's temporary folder.
inline std::string WriteTempBytes(const std::string& name, const std::string& bytes) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}
inline std::string WriteTemp(const std::string& name, const TextLines& lines) {
  std::string bytes;
  for (const auto& l : lines) bytes += l + "\n";
  return WriteTempBytes(name, bytes);
}

}  // namespace ss::testing
