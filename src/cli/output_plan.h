// The outputs of a run taken together before anything is written: two outputs that would be one
// file, outputs that would replace an input of the run, and the output folder, made once the
// command is known to be right and removed again when the run stops before it writes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ss {

// One output a run will write.
struct PlannedOutput {
  std::string path;  // as given; "-" (standard output) is one output; empty: nothing is written
  std::string who;   // who writes it, for messages: an option ("--report"), a site, a station
  // In a run whose inputs each write their own outputs (a batch of sites, the stations of a
  // file): the input it comes from, the same text for the same input; else empty.
  std::string input;
  bool picture = false;
};

// Finds two outputs of a run that are one file (two sites' corrected files, a site's file and the
// report, two outputs on standard output...), whether the file exists yet or not. The outputs'
// folders are made normal once each, so that a batch of any size is checked in one pass. Two
// outputs that are links to one file are not found here; every output that is a link is refused
// when it would be written.
class OutputNames {
 public:
  // apart: what two inputs whose outputs meet should do instead ("correct them into different
  // folders").
  explicit OutputNames(std::string apart) : apart_(std::move(apart)) {}

  // path made normal: the same text for the same file, whether it exists yet or not.
  std::string Normal(const std::string& path);

  // Takes output's path for it: a message naming both when an output taken before is the same
  // file ("-o and --report would both write r.csv; give each its own file"); two outputs of the
  // same kind from one input are that input given twice ("site.edi is given twice").
  std::optional<std::string> Claim(const PlannedOutput& output);

  // Claims each output in turn: the first message.
  std::optional<std::string> ClaimAll(const std::vector<PlannedOutput>& outputs);

 private:
  std::string apart_;
  std::map<std::string, PlannedOutput> taken_;                  // normal path, or "-" -> output
  std::map<std::filesystem::path, std::string> normal_folder_;  // folder as given -> normal
};

// The inputs of a run by the file they are (device and inode), so that an output that would
// replace any of them is found without comparing every output with every input. Only an output
// that exists can be an input: the inputs are looked up the first time one does, which is before
// anything that existed has been written, so a batch into a new folder never looks them up.
class InputFiles {
 public:
  explicit InputFiles(std::vector<std::string> paths) : paths_(std::move(paths)) {}
  // The input that path is, if path exists and is one; else an empty string.
  std::string At(const std::string& path);

 private:
  std::vector<std::string> paths_;
  bool looked_up_ = false;
  std::map<std::pair<dev_t, ino_t>, std::string> files_;
};

// The output folder of a run (-d DIR), with the folders above it that are missing. The folders
// made are removed again when the object goes while the run has not taken the folder (Keep): a
// run that stops before it writes leaves nothing behind.
class OutputFolder {
 public:
  OutputFolder() = default;
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;
  ~OutputFolder();

  // Makes dir (nothing when it is empty): "cannot use DIR as output folder: why" when it cannot be
  // made, is not a folder or cannot be written into.
  std::optional<std::string> Make(const std::string& dir);

  // The run writes into the folder: it stays.
  void Keep() { made_.clear(); }

 private:
  std::vector<std::filesystem::path> made_;  // deepest last
};

// One rule for the commands that write several outputs: before anything is computed, makes the
// output folder dir (when not empty) and checks every output as its write would check it
// (CheckOutputPath: an existing file without force, an input of the run, a link, a folder, a
// folder that is missing or cannot be written into), standard output aside. Returns the first
// refusal; folder then removes what it made when it goes.
std::optional<std::string> PrepareOutputs(const std::string& dir,
                                          const std::vector<PlannedOutput>& outputs, bool force,
                                          InputFiles& inputs, OutputFolder& folder);

}  // namespace ss
