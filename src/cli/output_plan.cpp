// The outputs of a run: names that meet, inputs that must stay, the output folder.
#include "cli/output_plan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/common.h"
#include "io/safe_write.h"

namespace ss {

namespace fs = std::filesystem;

namespace {

// The same file, whether it exists yet or not.
std::string NormalPath(const std::string& path) {
  // weakly_canonical resolves links in the part of the path that exists and tidies the rest as
  // text, so a folder not made yet can still be compared.
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  // If the lookup fails, the path is tidied as text only, and two routes through a link then count
  // as different.
  return ec ? fs::absolute(path).lexically_normal().string() : p.string();
}

}  // namespace

std::string OutputNames::Normal(const std::string& path) {
  const fs::path p(path);
  // Each folder is resolved once and remembered, which spares file system lookups when many
  // outputs share it. The file name itself is kept as written, so a link in the last place is not
  // followed.
  auto [it, added] = normal_folder_.try_emplace(p.parent_path());
  // A bare name has no parent folder and is taken from the current one, so out.edi and ./out.edi
  // meet as the same file.
  if (added) it->second = NormalPath(p.parent_path().empty() ? "." : p.parent_path().string());
  return (fs::path(it->second) / p.filename()).string();
}

std::optional<std::string> OutputNames::Claim(const PlannedOutput& output) {
  if (output.path.empty()) return std::nullopt;
  const bool out = IsStandardOutput(output.path);
  // The first output to claim a name keeps it. Both spellings of standard output share the key
  // "-", which no file can have because Normal gives file keys a folder.
  const auto [it, added] = taken_.try_emplace(out ? "-" : Normal(output.path), output);
  if (added) return std::nullopt;
  const PlannedOutput& first = it->second;
  // The same input making the same kind of output means that the input was listed twice, which
  // deserves a plainer message than a clash of names.
  if (!output.input.empty() && first.input == output.input && first.picture == output.picture) {
    return output.who + " is given twice";
  }
  const std::string both = first.who + " and " + output.who + " would both write " +
                           (out ? "standard output" : output.path);
  // Two outputs that both come from inputs get the advice in apart_, since naming a file for each
  // one does not fit outputs made per input.
  if (!output.input.empty() && !first.input.empty()) return both + "; " + apart_;
  return both + (out ? "; only one output can go there" : "; give each its own file");
}

std::optional<std::string> OutputNames::ClaimAll(const std::vector<PlannedOutput>& outputs) {
  for (const PlannedOutput& output : outputs) {
    if (auto shared = Claim(output)) return shared;
  }
  return std::nullopt;
}

std::string InputFiles::At(const std::string& path) {
  struct stat st {};
  // stat follows links, and files are compared by device and inode, so an input is recognised
  // through a link or another spelling. An output that does not exist yet cannot be an input.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  if (!looked_up_) {
    // The inputs are looked up once, at the first output that exists. Inputs that cannot be found
    // are left out.
    looked_up_ = true;
    for (const auto& input : paths_) {
      struct stat in {};
      if (::stat(input.c_str(), &in) == 0) files_.emplace(std::pair{in.st_dev, in.st_ino}, input);
    }
  }
  const auto it = files_.find(std::pair{st.st_dev, st.st_ino});
  return it == files_.end() ? std::string() : it->second;
}

OutputFolder::~OutputFolder() {
  std::error_code ec;
  // Folders go in reverse order, innermost first. remove does not delete a folder that has
  // something in it, so folders that received outputs stay and the error is ignored.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) fs::remove(*it, ec);
}

std::optional<std::string> OutputFolder::Make(const std::string& dir) {
  if (dir.empty()) return std::nullopt;
  std::error_code ec;
  std::vector<fs::path> missing;
  // The walk goes up until a folder exists and stores the outermost first. With only a present,
  // a/b/c gives a/b and then a/b/c.
  for (fs::path p = fs::path(dir).lexically_normal(); !p.empty() && !fs::exists(p, ec);
       p = p.parent_path()) {
    missing.insert(missing.begin(), p);
    // The root is its own parent, so without this the walk could go on forever.
    if (p == p.parent_path()) break;
  }
  // The folders are noted before they are made, so those from an attempt that fails halfway are
  // removed too.
  made_.insert(made_.end(), missing.begin(), missing.end());
  std::error_code make_error;
  fs::create_directories(dir, make_error);
  // What counts is whether a folder is there afterwards, not whether making it reported an error.
  if (!fs::is_directory(dir, ec)) {
    // symlink_status looks at the link itself, so a link that leads nowhere is reported as
    // existing.
    const bool there = fs::exists(fs::symlink_status(dir, ec));
    const std::string reason = there        ? "it exists and is not a folder"
                               : make_error ? make_error.message()
                                            : "it could not be made";
    return "cannot use " + dir + " as output folder: " + reason;
  }
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    return "cannot use " + dir + " as output folder: " + std::strerror(errno);
  }
  return std::nullopt;
}

std::optional<std::string> PrepareOutputs(const std::string& dir,
                                          const std::vector<PlannedOutput>& outputs, bool force,
                                          InputFiles& inputs, OutputFolder& folder) {
  // The folder is made before the outputs are checked. If a check then fails, OutputFolder's
  // destructor takes away the empty folders.
  if (auto error = folder.Make(dir)) return error;
  for (const PlannedOutput& output : outputs) {
    if (output.path.empty() || IsStandardOutput(output.path)) continue;
    std::vector<std::string> input;
    if (std::string at = inputs.At(output.path); !at.empty()) input.push_back(std::move(at));
    if (auto error = CheckOutputPath(output.path, force, input)) return error;
  }
  return std::nullopt;
}

}  // namespace ss
