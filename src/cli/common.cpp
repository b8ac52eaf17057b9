// The pieces every command of staticshift-cli shares.
#include "cli/common.h"

#include <charconv>
#include <ostream>

#include "cli/commands.h"

namespace ss {

std::string Format17(double v) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 17);
  return std::string(buffer, result.ptr);
}

std::string TrimLeadingBlanks(const std::string& s) {
  const auto pos = s.find_first_not_of(' ');
  return pos == std::string::npos ? std::string() : s.substr(pos);
}

void ReportError(CliEnv& env, const std::string& message) {
  env.err << "staticshift-cli: " << message << "\n";
}

void ReportFileMessage(std::ostream& err, const std::string& file, const std::string& message) {
  err << file << ": " << TrimLeadingBlanks(message) << "\n";
}

int UsageError(CliEnv& env, const std::string& message) {
  if (!message.empty()) ReportError(env, message);
  env.err << ProgramUsage();
  return 2;
}

std::vector<Option> TidyOptions(TidyMode& mode) {
  return {FlagOption("--tidy", mode, TidyMode::kAlways),
          FlagOption("--no-tidy", mode, TidyMode::kNever)};
}

bool LoadEdiForCli(FormState& state, const std::string& path, bool tidy, CliEnv& env) {
  state.max_view_bytes = kMaxInputBytes;  // no view to freeze here
  if (const ActionResult opened = state.OpenEdiFile(path); !opened.ok) {
    ReportError(env, opened.message);
    return false;
  }
  if (!tidy) return true;
  const ActionResult tidied = state.Tidy();
  if (!tidied.ok) {
    ReportFileMessage(env.err, path, tidied.message);
    return false;
  }
  env.err << TrimLeadingBlanks(tidied.message) << "\n";
  return true;
}

namespace {

// Why a sounding the reader took is of no use: no frequency was read (NFREQ= of 0 or below), or
// it took a placeholder for data. Nothing when it is fine.
std::optional<std::string> NothingRead(const FormState& state) {
  if (state.ws.nfreq <= 0) {
    return " NFREQ= says " + std::to_string(state.ws.nfreq) + ": no frequency was read";
  }
  return state.PlaceholderReadAsData();
}

}  // namespace

bool ReadSoundingForCli(FormState& state, const std::string& path, TidyMode mode, CliEnv& env,
                        FormState::Placeholders placeholders) {
  if (!LoadEdiForCli(state, path, mode == TidyMode::kAlways, env)) return false;
  if (mode == TidyMode::kAuto) {
    // The reader as it is first; the text is tidied and read again when the reader refuses it
    // or took a placeholder for data.
    const ActionResult first = state.GetMtTensor(placeholders);
    const std::optional<std::string> reason =
        first.ok ? NothingRead(state) : std::optional<std::string>(first.message);
    if (!reason) return true;
    const ActionResult tidied = state.Tidy();
    if (!tidied.ok) {
      // An empty text gets the same message from both: say it once.
      if (*reason != tidied.message) ReportFileMessage(env.err, path, *reason);
      ReportFileMessage(env.err, path, tidied.message);
      return false;
    }
    env.err << path << ": tidied first (" << TrimLeadingBlanks(*reason)
            << "): " << TrimLeadingBlanks(tidied.message) << "\n";
  }
  const ActionResult read = state.GetMtTensor(placeholders);
  if (read.ok && state.ws.nfreq <= 0) {
    ReportFileMessage(env.err, path, *NothingRead(state));
    return false;
  }
  if (read.ok) return true;
  ReportFileMessage(env.err, path, read.message);
  if (mode == TidyMode::kNever) {
    env.err << "hint: without --no-tidy, a standard EDI file is rewritten into the layout this "
               "reader takes\n";
  }
  return false;
}

bool ReadModelForCli(FormState& state, const std::string& path, CliEnv& env) {
  state.max_view_bytes = kMaxInputBytes;
  if (const ActionResult opened = state.OpenModelFile(path); !opened.ok) {
    ReportError(env, opened.message);
    return false;
  }
  if (const ActionResult loaded = state.LoadModel(); !loaded.ok) {
    ReportFileMessage(env.err, path, loaded.message);
    return false;
  }
  return true;
}

}  // namespace ss
